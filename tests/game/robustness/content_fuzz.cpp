// libFuzzer target over the content loader (built by scripts/fuzz with clang): the first byte picks
// a template or a scene, the rest is the file's text. A broken rule aborts with the message.
// It knows the engine's component types only (clang 14 cannot build the game's routines with the
// fuzzer's instrumentation), so game components in an input are reported as unknown types.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/graphics/graphics.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_types.h"
#include "tests/game/robustness/content_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        eng::registerPhysicsTypes();
        eng::registerGraphicsTypes();
        eng::registerInputTypes();
        eng::registerUiTypes();
        eng::registerAudioTypes();
        eng::log::setConsoleEnabled(false);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string broken = robustness::checkContentText((data[0] & 1) != 0, text);
    if (!broken.empty()) {
        std::fprintf(stderr, "content loader: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
