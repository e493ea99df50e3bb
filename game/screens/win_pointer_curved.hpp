#pragma once
// The win screen's swinging pointer: events of its swing animation report each zone it enters.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace sugarloop {

class WinMultiplier;

class WinPointerCurved : public engine::Behaviour<WinPointerCurved> {
  public:
    engine::Handle<WinMultiplier> _Pannel;

    // The multiplier (2 to 5) of the zone the pointer has entered.
    void Muptiplier(int a);
    // Colour of the multiplied amount for a zone's multiplier.
    static engine::Color ZoneColor(int a);

    void DeclareOperations(engine::Operations& ops) override;
};

}  // namespace sugarloop
