// A stat of the garage's price panel shown as steps, with what the part on show would change on the
// tank now saved. The panel fills `source` by its model (0.4 + 0.1 a model, hull for the speed,
// turret for fire rate and damage); `under` and `over` are pictures of the same rect: gaining steps,
// `source` turns to the gain colour and `over` covers it up to the saved tank's value in the stat's
// own colour; losing, `under` shows the lost steps in the loss colour from beneath. `delta` says
// how many steps ("+2", "-1"), empty when nothing changes.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

class StatBar final : public eng::Component {
    ENG_COMPONENT(StatBar)
public:
    eng::Ref<eng::Image> source, under, over;
    eng::Ref<eng::Text> delta;
    std::string part = "hull";  // "hull" or "turret": which saved option the stat follows
    eng::Color gain{0.35f, 0.9f, 0.4f, 1.f};
    eng::Color loss{0.95f, 0.3f, 0.25f, 1.f};

    template <class V>
    void fields(V& v) {
        v("source", source);
        v("under", under);
        v("over", over);
        v("delta", delta);
        v("part", part);
        v("gain", gain);
        v("loss", loss);
    }

    void start() override;
    void lateUpdate() override;

    // Steps of a fill: model n's 0.4 + 0.1 n is n steps.
    static int steps(float fill);
    // The fill of the saved tank's option for this stat.
    float savedFill() const;

private:
    eng::Color own_;  // the stat's colour, as content gave it to `source`
};
