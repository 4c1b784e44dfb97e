// A developer check of the stick heading: faces the smoothed drive axes and never moves. Kept in a
// header of its own because its type name clashes with GoogleTest's namespace: tests never include it.
#pragma once

#include "engine/core/game_object.h"

class testing final : public eng::Component {
    ENG_COMPONENT(testing)
public:
    float h1 = 0.f, v1 = 0.f;
    template <class V>
    void fields(V& v) {
        v("h1", h1);
        v("v1", v1);
    }
    void update() override;
};
