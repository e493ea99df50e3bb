#pragma once
// The decorations a donut carries: eleven flags, nothing else.

namespace sugarloop {

class DonutLayer {
public:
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

    // Note the parameter order: pine comes before banana, unlike the fields.
    DonutLayer(bool bottomJuice, bool topJuice, bool nuts, bool strawberry, bool strawberryCream, bool bunties,
               bool sprinkles, bool cherry, bool pine, bool banana, bool plate)
        : hasBottomJuice(bottomJuice),
          hasTopJuice(topJuice),
          hasNuts(nuts),
          hasStrawberry(strawberry),
          hasStrawberryCream(strawberryCream),
          hasBunties(bunties),
          hasSprinkles(sprinkles),
          hasCherry(cherry),
          hasBanana(banana),
          hasPine(pine),
          hasPlate(plate) {}
    DonutLayer(const DonutLayer& layer) = default;
    DonutLayer& operator=(const DonutLayer& layer) = default;
    DonutLayer() = default;
};

}  // namespace sugarloop
