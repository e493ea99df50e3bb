#pragma once
// The daily prize box of the start screen. A prize is due 24 hours after the last claim: the box
// opens with a burst of cash and offers the prize, or twice the prize for a rewarded advert.
// Before that it shows the time left and offers an advert that makes the prize due at once.
// Claims fly the cash to the coin counter, credit the coins and move the day streak on.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "game/screens/flying_icons.hpp"
#include "game/screens/screen_util.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class Animator;
class Button;
class Text;
}  // namespace engine

namespace sugarloop {

class PrizeCalendar;
class PrizeDayView;

class PrizeBoxPanel : public engine::Behaviour<PrizeBoxPanel> {
  public:
    engine::NodeRef cashImage;   // the flying icon's template
    engine::NodeRef coinSystem;  // the coin counter the icons fly to
    engine::NodeRef canvas;      // the panel's root
    engine::Handle<engine::Button> buttonClaim, buttonDoubleClaim, buttonGetNow, buttonClose,
        buttonCloseWindow;
    engine::Handle<engine::Text> textTimeDue, timeText;
    engine::NodeRef RewardText;  // child 0 shows the amount
    engine::NodeRef rewardAvailable;
    engine::NodeRef collectImage;  // where the burst starts
    engine::Handle<PrizeDayView> dayView;
    engine::NodeRef rewardParticle, claimParticle;
    engine::NodeRef rewardContainer;  // the box; its animator has the bool "BoxOpen"
    bool readyToClaim = false;
    std::vector<engine::NodeRef> cashIcons;
    engine::Handle<PrizeCalendar> calendar;
    int rewardValue = 500;
    bool isDebug = false;

    // Prize days claimed ("RewardDay").
    static inline Shared<&RunState::prizeDayCounter> dayCounter;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void DeclareOperations(engine::Operations& ops) override;

    void StartOpeningReward();
    void ResetBox();
    void ClaimPrize();        // the claim button
    void WatchDoubleClaim();  // the double-claim button
    void ClaimDouble();       // its reward
    void WatchGetNow();       // the get-now button
    void GetNowReward();      // its reward
    void CloseBox();          // the close buttons
    void CheckTimeDifference();
    void UpdateUI();
    void ShowDay();

    engine::Routine AnimateBox();
    engine::Routine AnimateCash(bool doubled);

  private:
    void Claim(bool doubled);
    void ShowClaimButtons(bool on);
    void DropIcons();
    void SettleCash();
    void SetBoxOpen(bool open);

    static constexpr size_t kIcons = 5;  // the burst of cash
    FlyingIcons icons_;
    screens::RewardTicket doubleAdvert_, getNowAdvert_;
    int claimListener_ = 0, initListener_ = 0;
    int inFlight_ = 0;  // coins of a claim whose cash has not landed yet
    bool crediting_ = false;
    std::string shownTime_;
};

}  // namespace sugarloop
