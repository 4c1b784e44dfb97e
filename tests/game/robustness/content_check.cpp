/*
 * Loads the text through a new library under an invented file name, then holds the collected
 * errors against the returned outcome. The tests compare the result with an empty string, and the
 * fuzz target aborts on anything else.
 */
#include "tests/game/robustness/content_check.h"

#include <cctype>

#include "engine/content/content_library.h"

namespace robustness {

namespace {

// After "file": ":line:column: /path: ...".
bool locates(std::string_view message, std::string_view file) {
    if (message.substr(0, file.size()) != file) return false;
    std::string_view rest = message.substr(file.size());
    std::size_t i = 0;
    // One round for the line, one for the column: with ":3:7: /a/b: x", i stops at 4, on the colon
    // before the path.
    for (int part = 0; part < 2; ++part) {
        if (i >= rest.size() || rest[i] != ':') return false;
        std::size_t digits = 0;
        for (++i; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) ++digits;
        if (digits == 0) return false;
    }
    rest = rest.substr(i);
    // Searching from 2 skips the ": " just matched, so a second one must close the path.
    return rest.starts_with(": /") && rest.find(": ", 2) != std::string_view::npos;
}

}  // namespace

std::string checkContentText(bool scene, std::string_view text) {
    const std::string file = scene ? "scenes/Fuzzed.json" : "templates/Fuzzed.json";
    eng::ContentLibrary lib;
    bool ok = scene ? lib.loadSceneText(file, text) : lib.loadTemplateText(file, text);
    for (const std::string& e : lib.errors())
        if (!locates(e, file)) return "a message without its file and place: " + e;
    if (!ok && lib.errors().empty()) return "the load failed without a message";
    if (ok && !lib.errors().empty()) return "the load succeeded with errors: " + lib.errors().front();
    return {};
}

}  // namespace robustness
