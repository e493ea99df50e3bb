#pragma once
// The unlock progress screen: the next shape or hand to unlock is a picture that fills by about
// 39 points with each won level. Below full, a rewarded advert stops a swinging bonus bar and
// keeps the point it stopped at; a full bar opens the claim panel, where an advert unlocks the
// item and makes it the chain's own. Leaving completes the level.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/sprite.hpp"
#include "game/screens/screen_util.hpp"

namespace engine {
class Image;
class RectPosition;
class Text;
}  // namespace engine

namespace sugarloop {

class Store;

class UnlockShape : public engine::Behaviour<UnlockShape> {
  public:
    engine::Handle<engine::Image> shapeImage;
    engine::Handle<engine::Image> renderImage;
    engine::Handle<engine::Image> claimImage;
    engine::NodeRef Image3D;
    engine::NodeRef Shape3D, Hand3D;
    engine::Handle<engine::RectPosition> startLine, endLine;
    std::vector<engine::Sprite> shapes, shapesHand;  // "Render_00" … "Render_04"
    std::vector<engine::Sprite> shapesBorder, shapesHandBorder;
    engine::NodeRef unlockButton;
    engine::NodeRef skipButton;
    engine::Handle<engine::Text> shapePercentText, buttonPercenttext;
    engine::NodeRef ui_ClaimPanel;
    engine::Handle<Store> tempStore;
    bool m_stop = false;
    float renderValue = 1.f;
    int shapeIndex = 0;
    int unlockingHand = 0;
    int recallCounter = 0;

    void OnEnable() override;
    void OnDisable() override;
    void DeclareOperations(engine::Operations& ops) override;

    void SetButton();
    void StartDonutUnlock();
    void WatchVideo();
    void GetReward();
    void ClaimReward();
    void GetUnlockReward();
    void StartNextLevel();
    void NextLevel(bool changeShape);
    void UpdateNewShapeToOpen();

    engine::Routine UnlockDounut();
    engine::Routine BonusUnlock();
    engine::Routine ShakeButton();

    // "39%": the progress for a saved "Render" value (the fraction still missing).
    static std::string PercentText(float points);
    static float Percent(float render) { return 100.f - render * 100.f; }
    // Local y of the bonus window's lower marker for a progress in points.
    static float StartLineY(float points) { return points * 6.6f - 330.f; }

  private:
    void ShowPercent(float points);
    void ShowClaimPanel(bool chooseNextKind);
    void SetFill(float v);

    screens::RewardTicket bonusAdvert_, claimAdvert_;
    bool leaving_ = false;  // the level has been completed from this screen
};

}  // namespace sugarloop
