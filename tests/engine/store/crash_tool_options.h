// The command line the kill-round tools share: [--rounds N] [--max-delay-ms N] [--seed N]
// [--dir FOLDER], and the folder they run in (a scratch one unless given).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "tests/engine/store/test_files.h"

namespace store_test {

struct ToolOptions {
    int rounds = 1000;
    int maxDelayMicros = 30000;
    unsigned seed = std::random_device{}();
    std::optional<std::filesystem::path> dir;
};

// False with a message on stderr, named after `tool`, for a command line it cannot use.
inline bool parseToolOptions(const char* tool, int argc, char** argv, ToolOptions& out) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "%s: %s needs a value\n", tool, arg.c_str());
            return false;
        }
        ++i;
        if (arg == "--rounds") out.rounds = std::atoi(value);
        else if (arg == "--max-delay-ms") out.maxDelayMicros = std::atoi(value) * 1000;
        else if (arg == "--seed") out.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (arg == "--dir") out.dir = value;
        else {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, arg.c_str());
            return false;
        }
    }
    if (out.rounds <= 0 || out.maxDelayMicros < 0) {
        std::fprintf(stderr, "%s: rounds must be positive and the delay not negative\n", tool);
        return false;
    }
    return true;
}

// The folder asked for (made if missing), or a scratch folder that `temp` holds for the run.
inline std::filesystem::path toolFolder(const ToolOptions& options, std::optional<TempDir>& temp) {
    if (options.dir) {
        std::filesystem::create_directories(*options.dir);
        return *options.dir;
    }
    return temp.emplace().path();
}

}  // namespace store_test
