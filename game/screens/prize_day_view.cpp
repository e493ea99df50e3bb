/*
 * Writes a day's number and prize into whichever widgets are set; an entry with an empty sprite
 * leaves the earlier picture in place.
 */
#include "game/screens/prize_day_view.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"

namespace sugarloop {

void PrizeDayView::Show(int day, const PrizeEntry& entry) {
    shownDay = day;
    if (dayText) dayText->text = "DAY " + std::to_string(day);
    if (rewardText) rewardText->text = GameManager::ScoreShow(entry.reward);
    if (unitText) unitText->text = entry.unit;
    if (image && !entry.sprite.empty()) image->SetSprite(entry.sprite);
}

}  // namespace sugarloop
