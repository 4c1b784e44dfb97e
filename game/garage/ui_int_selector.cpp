/*
 * Steps a bounded integer from two buttons and tells subscribers about it. Both buttons lead to
 * ChangedOption, which restarts the tank animation, then stores, shows and announces the value.
 * Init sets the bounds and value without announcing.
 */
#include "game/garage/ui_int_selector.h"

#include <string>

#include "game/garage/buy_tank.h"
#include "game/garage/garage_tutorial.h"

void UIIntSelector::awake() {
    selectedOptionNumber = 1;
    // The listeners go through a Ref tested at each click instead of capturing this.
    eng::Ref<UIIntSelector> self(this);
    if (previousOptionButton)
        previousOptionButton->onClick.addListener([self] {
            if (UIIntSelector* s = self.get()) s->OnPreviousOptionButtonClicked();
        });
    if (nextOptionButton)
        nextOptionButton->onClick.addListener([self] {
            if (UIIntSelector* s = self.get()) s->OnNextOptionButtonClicked();
        });
}

void UIIntSelector::Init(int minOption, int maxOption, int selectedOption) {
    minOptionNumber = minOption;
    maxOptionNumber = maxOption;
    SetSelectedOption(selectedOption);
}

void UIIntSelector::SetSelectedOption(int n) {
    selectedOptionNumber = n;
    if (selectedOptionNumberLabel) selectedOptionNumberLabel->setText(std::to_string(n));
}

// An overshoot lands on the opposite bound and drops any remainder: in 1-5, 5 + 1 gives 1 and 1 -
// 1 gives 5.
int UIIntSelector::stepped(int value, int changeBy, int minOption, int maxOption) {
    int n = value + changeBy;
    if (n < minOption) return maxOption;
    if (n > maxOption) return minOption;
    return n;
}

void UIIntSelector::ChangedOption(int changeBy) {
    if (changeBy != 0)
        if (TankSelectioTutHandler* tut = TankSelectioTutHandler::Instance.get()) tut->ShiftToNexTut();
    if (BuyTank* panel = BuyTank::Instance.get())
        if (eng::GameObject* spin = panel->TankRotationAnimation.get()) {
            spin->setActive(false);
            spin->setActive(true);
        }
    selectedOptionNumber = stepped(selectedOptionNumber, changeBy, minOptionNumber, maxOptionNumber);
    if (selectedOptionNumberLabel) selectedOptionNumberLabel->setText(std::to_string(selectedOptionNumber));
    // Raised last, so subscribers that read GetSelectedOption see the new value.
    SeletedOptionChanged.invoke(selectedOptionNumber);
}
