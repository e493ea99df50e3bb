#pragma once
// The decorations a donut carries: eleven flags, nothing else. Built by naming the flags that
// are set (`DonutLayer{.hasBottomJuice = true, .hasPine = true}`), copied whole, or empty
// (`DonutLayer{}`): all flags false.

namespace sugarloop {

struct DonutLayer {
    bool hasBottomJuice = false;
    bool hasTopJuice = false;
    bool hasNuts = false;
    bool hasStrawberry = false;
    bool hasStrawberryCream = false;
    bool hasBunties = false;
    bool hasSprinkles = false;
    bool hasCherry = false;
    bool hasBanana = false;
    bool hasPine = false;
    bool hasPlate = false;

    friend bool operator==(const DonutLayer&, const DonutLayer&) = default;
};

}  // namespace sugarloop
