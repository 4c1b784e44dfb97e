// The persistent top bar: the coin balance (number followed by "$") and the coin icon that coin
// rewards fly to. The screen-flow manager creates it once; later copies remove themselves.
#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

class TopBarScript final : public eng::Component {
    ENG_COMPONENT(TopBarScript)
public:
    static inline eng::Ref<TopBarScript> Instance;
    eng::Ref<eng::Text> CreditsText;
    eng::Ref<eng::GameObject> HeadCoins;
    eng::Ref<eng::RectTransform> Stats;

    template <class V>
    void fields(V& v) {
        v("CreditsText", CreditsText);
        v("HeadCoins", HeadCoins);
        v("Stats", Stats);
    }
    template <class V>
    static void methods(V& v) {
        v("UpdateCredits", &TopBarScript::UpdateCredits);
    }

    void awake() override;
    void start() override;

    void UpdateCredits(int a);
};
