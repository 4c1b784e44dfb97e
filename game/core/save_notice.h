// Tells the player once in a run, on screen, that progress cannot be saved (a save folder or file
// that takes no writes, a full disk, a save another game holds): a line over every screen for a
// few seconds of real time. It lives for the whole run and reads nothing but the store's state.
#pragma once

#include "engine/core/game_object.h"

class SaveNotice final : public eng::Component {
    ENG_COMPONENT(SaveNotice)
public:
    static inline eng::Ref<SaveNotice> Instance;

    eng::Ref<eng::GameObject> Panel;  // shown while the notice is up
    float ShowSeconds = 6.f;          // real time

    template <class V>
    void fields(V& v) {
        v("Panel", Panel);
        v("ShowSeconds", ShowSeconds);
    }

    void awake() override;
    void update() override;
    bool shown() const { return shown_; }  // the notice has come up in this run

private:
    bool shown_ = false;
    double hideAt_ = 0.0;
};
