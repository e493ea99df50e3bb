#pragma once
// Shows the daily prize's current day: its number and the prize list's entry for it.
#include "engine/core/component.hpp"
#include "game/screens/prize_entry.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sugarloop {

class PrizeDayView : public engine::Behaviour<PrizeDayView> {
  public:
    engine::Handle<engine::Text> dayText;
    engine::Handle<engine::Text> rewardText;
    engine::Handle<engine::Text> unitText;
    engine::Handle<engine::Image> image;
    int shownDay = 0;

    void Show(int day, const PrizeEntry& entry);
};

}  // namespace sugarloop
