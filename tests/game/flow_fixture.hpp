/*
 * Builds by hand the node hierarchy that GameManager expects, so that flow tests can run without a
 * real scene. The constructor wires every field while the controller's node is inactive, and Boot
 * then activates it and runs one frame. Between the two, a test can seed preferences or add links
 * of its own. The remaining helpers read the outcome back from the nodes: which level is active,
 * how many are, and what the coin label says.
 */
#pragma once
// A small gameplay scene for the flow tests: a GameManager wired to bare panel nodes, a camera
// with the follow camera, and numbered level nodes.
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop::testing {

struct FlowScene {
    engine::World world;
    engine::Node* root = nullptr;
    GameManager* gm = nullptr;
    engine::Camera* cam = nullptr;
    dg_advancedCamFollow* follow = nullptr;
    engine::Node* levels = nullptr;
    engine::Node* bonus = nullptr;
    // Counts loads of scene 3, so a test can tell that a restart was requested without a real
    // scene being loaded.
    int restartLoads = 0;

    explicit FlowScene(int levelCount = 30, int bonusCount = 3) {
        // The callback captures this, so the fixture has to stay at the address where it was
        // built; a copied or moved one would leave it counting in the old object.
        world.scenes().Register(3, "Restart", [this](engine::World&) { ++restartLoads; });
        root = world.CreateNode("GameManager");
        root->SetActive(false);  // fields are wired before the component wakes up
        gm = root->AddComponent<GameManager>();

        engine::Node* camNode = world.CreateNode("Main Camera");
        camNode->tag = "MainCamera";
        cam = camNode->AddComponent<engine::Camera>();
        follow = camNode->AddComponent<dg_advancedCamFollow>();
        gm->mainCam = cam;

        levels = world.CreateNode("Levels");
        // Names count from 1 while child positions count from 0, so Level1 is child 0.
        for (int i = 0; i < levelCount; ++i)
            world.CreateNode("Level" + std::to_string(i + 1), levels);
        bonus = world.CreateNode("BonusLevels");
        for (int i = 0; i < bonusCount; ++i)
            world.CreateNode("Bonus" + std::to_string(i + 1), bonus);
        // Taken only after both loops, because the lists are made from the children the parents
        // have at this point.
        gm->Levels = LevelList::OfChildren(levels);
        gm->BonusLevels = LevelList::OfChildren(bonus);
        gm->Snake = world.CreateNode("Snake");
        gm->cameraTarget = world.CreateNode("CameraTarget");

        // Goes through the addresses of the fields, so each one gets a node of its own. They all
        // share the name "panel" and can be told apart only through the GameManager field.
        for (engine::NodeRef* panel :
             {&gm->button_Store,     &gm->button_dailyReward, &gm->button_Name,
              &gm->button_CloseMrec, &gm->ui_Store,           &gm->ui_levelFail,
              &gm->ui_swipe,         &gm->ui_tutorialSwipe,   &gm->ui_BonusPlayUI,
              &gm->ui_winMultiplier, &gm->ui_unlockShape,     &gm->ui_claimDonut,
              &gm->ui_exitPanel,     &gm->ui_settingButton,   &gm->ui_SettingPanel,
              &gm->ui_DrawPanel,     &gm->ui_IncreaseSpeed,   &gm->ui_IncreaseScore,
              &gm->ui_Shield,        &gm->ui_NoInternetPanel, &gm->PriceSpeed,
              &gm->PriceScore,       &gm->PriceShield,        &gm->speedAdButton,
              &gm->scoreAdButton,    &gm->shieldAdButton})
            *panel = world.CreateNode("panel");

        gm->ui_coin = world.CreateNode("ui_coin");
        // The icon has to be created before the text: it takes child 0 and leaves child 1 for the
        // label, which is where CoinText looks.
        world.CreateNode("icon", gm->ui_coin.get());
        world.CreateNode("coinText", gm->ui_coin.get())->AddComponent<engine::Text>();

        gm->ui_levelMenu = world.CreateNode("ui_levelMenu");
        // The inner call runs first and makes the frame, and the bar goes beneath it. This gives
        // the child 0 of child 0 path by which the level bar is found.
        world.CreateNode("bar", world.CreateNode("frame", gm->ui_levelMenu.get()))
            ->AddComponent<engine::Image>();

        gm->ui_magnetButton = world.CreateNode("ui_magnetButton");
        for (int i = 0; i < 4; ++i)
            world.CreateNode("marker" + std::to_string(i), gm->ui_magnetButton.get());

        engine::Node* rewardParent = world.CreateNode("dailyRewardHolder");
        // Only the holder is switched off; the panel's own active flag is left untouched.
        rewardParent->SetActive(false);
        gm->ui_dailyRewardPanel = world.CreateNode("ui_dailyRewardPanel", rewardParent);

        gm->levelText = world.CreateNode("levelText")->AddComponent<engine::Text>();
        gm->priceSpeedText = world.CreateNode("priceSpeedText")->AddComponent<engine::Text>();
        gm->priceScoreText = world.CreateNode("priceScoreText")->AddComponent<engine::Text>();
        gm->priceShieldText = world.CreateNode("priceShieldText")->AddComponent<engine::Text>();
        for (engine::Handle<engine::Image>* icon :
             {&gm->hapticImage, &gm->soundImage, &gm->musicImage, &gm->fullscreenImage,
              &gm->reducedMotionImage, &gm->largeTextImage}) {
            engine::Node* n = world.CreateNode("settingIcon");
            // Creation order fixes the positions: "on" is child 0 and "off" is child 1 of every
            // setting icon.
            world.CreateNode("on", n);
            world.CreateNode("off", n);
            *icon = n->AddComponent<engine::Image>();
        }
    }

    // Wakes the controller and runs its first tick (the level load).
    void Boot() {
        // Whatever the start-up should read, such as a saved level or balance, must be in the
        // preferences before this point.
        root->SetActive(true);
        world.Frame(0.02f);
    }

    // Looks through the normal levels first, then the bonus ones, and returns null if none is
    // active. It stops at the first match, so a second active level shows up only in ActiveCount.
    engine::Node* ActiveLevel() const {
        for (engine::Node* c : levels->children())
            if (c->activeSelf()) return c;
        for (engine::Node* c : bonus->children())
            if (c->activeSelf()) return c;
        return nullptr;
    }
    // Adds up both groups, so a normal level and a bonus level left on together count as 2.
    int ActiveCount() const {
        int count = 0;
        for (engine::Node* p : {levels, bonus})
            for (engine::Node* c : p->children()) count += c->activeSelf() ? 1 : 0;
        return count;
    }
    std::string CoinText() const {
        return gm->ui_coin->GetChild(1)->GetComponent<engine::Text>()->text;
    }
};

}  // namespace sugarloop::testing
