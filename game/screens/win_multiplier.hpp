#pragma once
// The win screen: a pointer swings over seven zones while the level's earnings times the zone's
// multiplier are previewed; the player collects the plain earnings or, through a rewarded
// advert, the multiplied amount. Cash icons fly to the HUD, the coins are credited, and 2 s
// after the choice the unlock progress screen takes over.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "game/screens/flying_icons.hpp"
#include "game/screens/screen_util.hpp"

namespace engine {
class Image;
class RectPosition;
class Text;
}  // namespace engine

namespace sugarloop {

class WinMultiplier : public engine::Behaviour<WinMultiplier> {
  public:
    engine::Handle<engine::Image> _pointer;  // its node carries the swing animator
    engine::Handle<engine::RectPosition> _imgPos;
    engine::Color textColor = engine::Color::white();
    int watchAdsCoins = 0;
    bool m_stop = false;
    bool once = false;
    int currentCoins = 133;
    engine::Handle<engine::Text> currentCoinsText;
    engine::Handle<engine::Text> multiplyCoinsText;
    std::vector<engine::NodeRef> cashParticles;
    engine::NodeRef cash;  // the HUD's "cashimg"
    std::string buttonName = "unlock";
    int multiplyVal = 2;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void DeclareOperations(engine::Operations& ops) override;

    void Refresh();
    void UpdateCoins();
    void StopPointer();
    void GetCoins();
    void WatchVideo(bool val);
    void GetRewardedCoins();
    int CalculateMultiplier() const;
    void ShowUnlockPanel();
    void ShowInterAd();

    // The multiplier for the pointer's anchored x: seven 130-unit zones either side of 450.
    static int MultiplierAt(float x);
    // Whether a showing of the screen tries an interstitial, by the cadence counter and level.
    static bool InterstitialDue(int adsCounter, int level) {
        return adsCounter % 2 == 0 || level >= 4;
    }

    engine::Routine GetCoinsAnimation();
    engine::Routine RewardedCoinsWatchVideo(int a);

  private:
    engine::Routine CoinFlight(int icons, engine::Vector3 start, engine::NodeRef parent,
                               int amount);
    // The multiplied amount under the swinging pointer, as a frame tick shows it.
    void Preview();
    int MultipliedCoins() const;
    // Books a flight's coins that have not landed yet (the panel closed under it).
    void SettleFlight();
    // Credits the win and clears the earnings kept pending for it.
    void Credit(int amount);

    // The most icons a flight sends: the highest multiplier.
    static constexpr size_t kMostIcons = 5;
    FlyingIcons icons_;
    screens::RewardTicket advert_;
    int inFlight_ = 0;  // coins of the running flight, credited when it lands
    bool flying_ = false;
    bool collecting_ = false;  // a collect has started: its credit and hand-over are on the way
};

}  // namespace sugarloop
