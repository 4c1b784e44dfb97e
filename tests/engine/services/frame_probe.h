// Tells whether the world is inside its frame loop, so tests can check that a service calls the
// game back only from there. Add it to the world before the service under test.
#pragma once

#include "engine/core/world.h"

namespace probe {

class FrameFlag final : public eng::System {
public:
    bool inFrame = false;
    void onInput(eng::World&) override { inFrame = true; }
    void onEndOfFrame(eng::World&) override { inFrame = false; }
};

}  // namespace probe
