/*
 * Runs the garage tutorial as a counter, TutNumber, over the entries of AllTuts. start() shows
 * step 0, and each ShiftToNexTut() returns the lifted control to its place and lifts the next one.
 * update() acts only at step 4, where it may swap the buy button for the start button.
 * `previousParent` and `before_` hold the place of a single control, so putBack() has to come
 * before the next lift(). All of it stands still unless the price panel's IsToutorialOn is set.
 */
#include "game/garage/garage_tutorial.h"

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/garage/buy_tank.h"

using eng::GameObject;

namespace {

void setActive(const eng::Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void setInteractable(const eng::Ref<GameObject>& o, bool on) {
    if (o)
        if (auto* b = o->getComponent<eng::Button>()) b->setInteractable(on);
}

// Null outside the list, which setActive() accepts, so a step may lack a text or a hand.
GameObject* entry(const std::vector<eng::Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

GameObject* tab(int i) {
    BuyTank* panel = BuyTank::Instance.get();
    if (!panel || i < 0 || i >= static_cast<int>(panel->TabsButtons.size())) return nullptr;
    eng::Image* img = panel->TabsButtons[static_cast<std::size_t>(i)].get();
    return img ? &img->gameObject() : nullptr;
}

int siblingIndexOf(const GameObject& o) {
    const eng::Transform* parent = o.transform().parent();
    if (!parent) return 0;
    const auto& kids = parent->children();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == &o.transform()) return static_cast<int>(i);
    return 0;
}

}  // namespace

void TankSelectioTutHandler::awake() {
    if (!Instance) Instance = this;
}

void TankSelectioTutHandler::start() {
    BuyTank* panel = BuyTank::Instance.get();
    if (!panel || !panel->IsToutorialOn) return;
    setActive(Tut1FadeImage, true);
    // Buying and starting stay disabled until step 4 enables them again.
    setInteractable(panel->PriceButton, false);
    setInteractable(panel->StartBUtton, false);
    // Step 0 lifts tab 1; ShiftToNexTut() puts the same tab back when it reaches step 1.
    lift(tab(TutNumber + 1), Tut1FadeImage.get());
    setActive(entry(AllTuts, TutNumber), true);
}

void TankSelectioTutHandler::ShiftToNexTut() {
    BuyTank* panel = BuyTank::Instance.get();
    if (!panel || !panel->IsToutorialOn) return;
    // Counts first, so TutNumber - 1 below is the step just finished, and each case undoes that
    // step's lift before making its own.
    ++TutNumber;
    setActive(entry(AllTuts, TutNumber - 1), false);
    setActive(entry(AllHands, TutNumber - 1), false);
    if (TutNumber < static_cast<int>(AllTuts.size())) {
        setActive(entry(AllTuts, TutNumber), true);
        switch (TutNumber) {
        case 1:
            putBack(tab(1));
            lift(TurretNextButton.get(), Tut1FadeImage.get());
            break;
        case 2:
            putBack(TurretNextButton.get());
            lift(tab(2), Tut1FadeImage.get());
            break;
        case 3:
            putBack(tab(2));
            lift(ColorNextButton.get(), Tut1FadeImage.get());
            break;
        case 4:
            putBack(ColorNextButton.get());
            setActive(Tut1FadeImage, false);
            setActive(Tut2FadeImage, true);
            setInteractable(panel->PriceButton, true);
            setInteractable(panel->StartBUtton, true);
            lift(panel->PriceButton.get(), Tut2FadeImage.get());
            // Remembered because update() may replace it; the closing branch must put back
            // whichever button is above the overlay by then.
            liftedLast_ = panel->PriceButton.get();
            break;
        default: break;
        }
    } else {
        putBack(liftedLast_.get() ? liftedLast_.get() : panel->PriceButton.get());
        setActive(Tut2FadeImage, false);
        // Ends the tutorial for good on this panel: start(), update() and ShiftToNexTut() return
        // early from now on.
        panel->IsToutorialOn = false;
    }
}

// At the last step the overlay covers everything but the buy button. When the colour the step
// showed is owned already (a save from before the tutorial), the panel offers start instead, and
// nothing could be pressed: the start button takes the buy button's place above the overlay.
void TankSelectioTutHandler::update() {
    BuyTank* panel = BuyTank::Instance.get();
    if (!panel || !panel->IsToutorialOn || TutNumber != 4) return;
    GameObject* buy = panel->PriceButton.get();
    GameObject* start = panel->StartBUtton.get();
    // The first test makes the swap happen once: afterwards `liftedLast_` is the start button and
    // no longer matches.
    if (liftedLast_.get() != buy || !buy || buy->activeSelf() || !start || !start->activeSelf()) return;
    putBack(buy);
    lift(start, Tut2FadeImage.get());
    liftedLast_ = start;
}

void TankSelectioTutHandler::lift(GameObject* control, GameObject* overlay) {
    if (!control || !overlay) return;
    eng::Transform& t = control->transform();
    previousParent = t.parent() ? &t.parent()->gameObject() : nullptr;
    auto* rt = control->getComponent<eng::RectTransform>();
    before_ = Placement{};
    before_.siblingIndex = siblingIndexOf(*control);
    before_.localPosition = t.localPosition();
    before_.localScale = t.localScale();
    // Read before the change of parent, since the layout afterwards would be the one under the
    // overlay.
    eng::RectLayout was = eng::layoutOf(*control);
    if (rt) {
        before_.anchorMin = rt->anchorMin;
        before_.anchorMax = rt->anchorMax;
        before_.pivot = rt->pivot;
        before_.sizeDelta = rt->sizeDelta;
    }
    t.setParent(&overlay->transform(), false);
    t.setAsFirstSibling();
    if (!rt) return;
    // Same place and size on screen under the new parent: a point anchor at the overlay's centre.
    eng::RectLayout parent = eng::layoutOf(*overlay);
    // Both points are measured from the overlay's pivot in its own units. With pivot 0, width
    // 1000, offset 100 and scale 2, a control at offset 900 has pivotAt 400 and anchorAt 500,
    // hence local x -100.
    eng::vec2 anchorAt = -parent.size * parent.pivot + 0.5f * parent.size;
    eng::vec2 pivotAt = (was.offset - parent.offset) / parent.scale;
    rt->anchorMin = rt->anchorMax = eng::vec2(0.5f);
    // With both anchors on one point, sizeDelta is the whole size.
    rt->sizeDelta = was.size;
    // Cancels the overlay's scale: a control at scale 1 under an overlay at scale 2 gets 0.5.
    eng::vec2 scale = was.scale / parent.scale;
    t.setLocalScale(eng::vec3(scale, before_.localScale.z));
    t.setLocalPosition(eng::vec3(pivotAt - anchorAt, before_.localPosition.z));
}

void TankSelectioTutHandler::putBack(GameObject* control) {
    if (!control || !previousParent) return;
    eng::Transform& t = control->transform();
    // The parent comes first, as the sibling index counts among that parent's children. A control
    // that had no parent when lifted is left where it is.
    t.setParent(&previousParent->transform(), false);
    t.setSiblingIndex(before_.siblingIndex);
    t.setLocalPosition(before_.localPosition);
    t.setLocalScale(before_.localScale);
    if (auto* rt = control->getComponent<eng::RectTransform>()) {
        rt->anchorMin = before_.anchorMin;
        rt->anchorMax = before_.anchorMax;
        rt->pivot = before_.pivot;
        rt->sizeDelta = before_.sizeDelta;
    }
}
