// The previous/next number widget of the garage: a label, two buttons and a value kept inside
// inclusive bounds by wrapping round. Every step (and a zero step, which the tabs use to refresh)
// raises SeletedOptionChanged with the new value; SetSelectedOption sets quietly, without bounds.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

// A small signal carrying an int: subscribers are called synchronously, in subscription order.
class IntEvent {
public:
    void addListener(std::function<void(int)> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void invoke(int value) const {
        // A copy: a subscriber may subscribe or clear while we call.
        auto calls = listeners_;
        for (const auto& fn : calls) fn(value);
    }

private:
    std::vector<std::function<void(int)>> listeners_;
};

class UIIntSelector final : public eng::Component {
    ENG_COMPONENT(UIIntSelector)
public:
    IntEvent SeletedOptionChanged;
    eng::Ref<eng::Text> selectedOptionNumberLabel;
    eng::Ref<eng::Button> previousOptionButton, nextOptionButton;
    int selectedOptionNumber = 1;
    int minOptionNumber = 1;
    int maxOptionNumber = 1;

    template <class V>
    void fields(V& v) {
        v("selectedOptionNumberLabel", selectedOptionNumberLabel);
        v("previousOptionButton", previousOptionButton);
        v("nextOptionButton", nextOptionButton);
        v("selectedOptionNumber", selectedOptionNumber);
        v("minOptionNumber", minOptionNumber);
        v("maxOptionNumber", maxOptionNumber);
    }
    template <class V>
    static void methods(V& v) {
        v("OnPreviousOptionButtonClicked", &UIIntSelector::OnPreviousOptionButtonClicked);
        v("OnNextOptionButtonClicked", &UIIntSelector::OnNextOptionButtonClicked);
    }

    // A copy (instantiate) starts with no subscribers: they belong to the live objects that made them.
    UIIntSelector() = default;
    UIIntSelector(const UIIntSelector& o)
        : eng::Component(o),
          selectedOptionNumberLabel(o.selectedOptionNumberLabel),
          previousOptionButton(o.previousOptionButton),
          nextOptionButton(o.nextOptionButton),
          selectedOptionNumber(o.selectedOptionNumber),
          minOptionNumber(o.minOptionNumber),
          maxOptionNumber(o.maxOptionNumber) {}

    void awake() override;

    void Init(int minOption, int maxOption, int selectedOption);
    void SetSelectedOption(int n);
    int GetSelectedOption() const { return selectedOptionNumber; }
    void OnPreviousOptionButtonClicked() { ChangedOption(-1); }
    void OnNextOptionButtonClicked() { ChangedOption(1); }
    void ChangedOption(int changeBy);

    // The value after a step from `value` by `changeBy`, wrapped by whole range.
    static int stepped(int value, int changeBy, int minOption, int maxOption);
};
