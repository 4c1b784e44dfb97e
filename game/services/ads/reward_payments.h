// Where the reward dispatch pays the two rewards that the menus own: the doubled level reward and
// the cash reward. The menus fill these in (for example with the screen-flow manager's
// DoubleRewardClaim and CashPrice); an empty slot pays nothing and logs.
#pragma once

#include <functional>

namespace VornaPkg {

struct RewardPayments {
    static inline std::function<void()> DoubleRewardClaim;
    static inline std::function<void(int cash)> CashPrice;
};

}  // namespace VornaPkg
