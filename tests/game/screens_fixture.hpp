/*
 * Lays out the panels that appear between runs on top of the base flow scene, so a test can open
 * them through the controller, run frames and read the widgets back. The constructor swaps in the
 * manual clock first, marks the cash image, then runs the builders, which hang components and bare
 * child nodes on panels that the controller already holds. Two of those builders depend on earlier
 * steps: the unlock screen keeps a pointer to the store, and the prize box keeps the cash image.
 * Child order matters as much as names, because tests look widgets up by child index. Advert
 * rewards are held by a fake network, so a test decides when, and how often, each one is paid.
 */
#pragma once
// The flow scene with the screens between the runs on its panels: the win multiplier, the
// unlock screen with its claim panel, the store, the fail panel, the bonus offer and the daily
// prize box, each wired to small bare widgets. The wall clock is a manual one.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/app/application.hpp"
#include "engine/app/wall_clock.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "flow_fixture.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/screens/bonus_level.hpp"
#include "game/screens/daily_reward_panel.hpp"
#include "game/screens/fail_level.hpp"
#include "game/screens/prize_box_panel.hpp"
#include "game/screens/prize_calendar.hpp"
#include "game/screens/prize_day_view.hpp"
#include "game/screens/store.hpp"
#include "game/screens/unlock_shape.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/screens/win_pointer_curved.hpp"
#include "game/services/advert_gate.hpp"

namespace sugarloop::testing {

// An ad network that holds every rewarded request until the test grants or closes it.
class HeldNetwork : public engine::Behaviour<HeldNetwork, AdNetwork> {
  public:
    // Callbacks stay here in request order and are not removed when granted, so a test can also
    // call an older one by index to play a late grant.
    std::vector<std::function<void()>> rewarded;
    int interstitials = 0;
    void ShowInterstitial() override { ++interstitials; }
    // Returning true reports the advert as shown, while the reward stays unpaid until the test
    // runs the stored callback.
    bool ShowRewardedAd(std::function<void()> onReward) override {
        rewarded.push_back(std::move(onReward));
        return true;
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowMrec() override {}
    void HideMrec() override {}
    // The last advert shown grants its reward (again, when called twice).
    void Grant() {
        // The callback is called but not popped, which is why a second call repeats the same
        // grant. With no request made yet, nothing happens.
        if (!rewarded.empty()) rewarded.back()();
    }
};

// The raw pointers are plain views of components and nodes created in the scene's world. They own
// nothing, so do not use them after their node is destroyed.
struct ScreensScene : FlowScene {
    // Shared with the application, so advancing it here moves the time the screens read.
    std::shared_ptr<engine::ManualWallClock> clock;
    engine::Node* cashimg = nullptr;
    WinMultiplier* win = nullptr;
    engine::Node* pointer = nullptr;
    UnlockShape* unlock = nullptr;
    Store* store = nullptr;
    FailLevel* fail = nullptr;
    BonusLevel* bonusOffer = nullptr;
    PrizeCalendar* calendar = nullptr;
    PrizeBoxPanel* box = nullptr;

    // 2024-03-01 08:00:00 UTC
    static engine::WallClock::TimePoint Start() {
        using namespace std::chrono;
        // Midnight of the day plus eight hours. A fixed start makes saved times predictable: a
        // claim made before the clock is advanced is stored as 08:00:00 exactly.
        return sys_days{year{2024} / March / 1} + hours{8};
    }

    explicit ScreensScene(int levelCount = 30) : FlowScene(levelCount) {
        // Installed before the builders run, so the screen components are created with the manual
        // clock already in place.
        clock = std::make_shared<engine::ManualWallClock>(Start());
        world.app().SetWallClock(clock);
        // Takes the coin display's first child, so the base scene must have given ui_coin at least
        // one.
        cashimg = gm->ui_coin->GetChild(0);
        cashimg->name = "cashimg";
        cashimg->AddComponent<engine::Image>()->sprite = "coin";
        // Keep the store ahead of the unlock screen: BuildUnlock copies the store pointer, which
        // would still be null if the two were swapped.
        BuildWin();
        BuildStore();
        BuildUnlock();
        BuildFail();
        BuildBonus();
        BuildPrize();
    }

    // Inside this struct the bare name Node means this helper, so the type has to be written
    // engine::Node.
    engine::Node* Node(engine::Node* parent, std::string name) {
        return world.CreateNode(std::move(name), parent);
    }
    engine::Text* TextOn(engine::Node* parent, std::string name) {
        return Node(parent, std::move(name))->AddComponent<engine::Text>();
    }
    engine::Button* ButtonOn(engine::Node* parent, std::string name) {
        return Node(parent, std::move(name))->AddComponent<engine::Button>();
    }
    // Makes six hidden children, one for each store item, so child 3 is the preview of item 3. A
    // test can then tell which preview was switched on.
    engine::Node* Previews(engine::Node* parent, std::string name) {
        engine::Node* root = Node(parent, std::move(name));
        for (int k = 0; k < 6; ++k) Node(root, "Preview" + std::to_string(k))->SetActive(false);
        return root;
    }

    void BuildWin() {
        engine::Node* panel = gm->ui_winMultiplier.get();
        // Switched off before the component is added, so the screen starts hidden and is first
        // shown when the controller opens it. The other builders that hide their panel keep the
        // same order.
        panel->SetActive(false);
        win = panel->AddComponent<WinMultiplier>();
        win->currentCoinsText = TextOn(panel, "CurrentCoins");
        engine::Node* multiply = Node(panel, "Multiply");
        // Created before the text, so the mark is child 0 of the button node and the text is child
        // 1.
        Node(multiply, "AdMark");
        win->multiplyCoinsText = TextOn(multiply, "MultiplyText");
        pointer = Node(panel, "Pointer");
        // The pointer's position and image sit on one node. The win screen gets both, and the
        // pointer component gets a link back to the win screen.
        auto* rect = pointer->AddComponent<engine::RectPosition>();
        win->_pointer = pointer->AddComponent<engine::Image>();
        win->_imgPos = rect;
        pointer->AddComponent<engine::Animator>();
        pointer->AddComponent<WinPointerCurved>()->_Pannel = win;
    }

    void BuildStore() {
        engine::Node* panel = gm->ui_Store.get();
        panel->SetActive(false);
        store = panel->AddComponent<Store>();
        // Builds one tab of six items. The creation order gives each item the selection mark as
        // child 0, the picture as child 1 and the lock as child 2, and the store tests read marks
        // and locks by those indexes. Locks start visible and marks hidden.
        auto items = [&](const char* name, const char* sprite) {
            engine::Node* parent = Node(panel, name);
            for (int i = 0; i < 6; ++i) {
                engine::Node* item = Node(parent, "Item" + std::to_string(i));
                item->AddComponent<engine::Button>();
                Node(item, "Selected")->SetActive(false);
                // The prefix joined with the index gives each picture its own name, for example
                // "shape3" for item 3 of the shapes tab, so a test can check which picture the
                // store copied to its large image.
                Node(item, "Picture")->AddComponent<engine::Image>()->sprite =
                    sprite + std::to_string(i);
                Node(item, "Lock");
            }
            return parent;
        };
        store->shapeItems = items("ShapeItems", "shape");
        store->handItems = items("HandItems", "hand");
        store->ui_DonutButton = Node(panel, "ShapesMarker");
        store->ui_HandButton = Node(panel, "HandsMarker");
        engine::Node* useNow = Node(panel, "UseNow");
        useNow->SetActive(false);
        store->ui_useNowPanel = useNow;
        store->ui_useNowImage = Node(useNow, "UseNowImage")->AddComponent<engine::Image>();
        store->ui_useImage3D = Previews(useNow, "UseShape3D");
        store->ui_useHand3D = Previews(useNow, "UseHand3D");
        // Another reference to the shape previews, not a third set. Opening the hands tab points
        // it at the hand previews.
        store->ui_Image3D = store->ui_useImage3D;
        store->ui_showImage = Node(panel, "ShowImage");
        store->ui_showImage->AddComponent<engine::Image>();
        store->ui_ShowImage3D = Previews(panel, "ShowShape3D");
        store->ui_ShowHand3D = Previews(panel, "ShowHand3D");
        store->ui_Show3D = store->ui_ShowImage3D;
        engine::Node* cash = Node(panel, "CashButton");
        cash->AddComponent<engine::Button>();
        // Must stay the first child of the cash button, since the store tests read the price
        // through child 0.
        TextOn(cash, "Price");
        store->CashButton = cash;
        store->FreeButton = Node(panel, "FreeButton");
        store->FreeButton->AddComponent<engine::Button>();
        engine::Node* tutorial = Node(panel, "Tutorial");
        // The two tutorial buttons and the hand are children of this node, so they are out of view
        // until the tutorial is switched on.
        tutorial->SetActive(false);
        store->ui_tutorialPanel = tutorial;
        store->TutorialCashButton = ButtonOn(tutorial, "TutorialCash");
        store->TutorialCloseButton = ButtonOn(tutorial, "TutorialClose");
        auto hand = std::make_shared<engine::AnimatorController>();
        // One flag and one state with no transitions: enough for a test to read back whether the
        // store raised HandOut, without any motion to wait for.
        hand->Bool("HandOut").State("Idle");
        store->HandAnimator = Node(tutorial, "Hand")->AddComponent<engine::Animator>(hand);
    }

    void BuildUnlock() {
        engine::Node* panel = gm->ui_unlockShape.get();
        panel->SetActive(false);
        unlock = panel->AddComponent<UnlockShape>();
        unlock->tempStore = store;
        // Fills five entries numbered 0 to 4. Shapes and hands share the names "Render_00" to
        // "Render_04", while the border names differ by tab, so a border name shows which list it
        // came from.
        for (int k = 0; k < 5; ++k) {
            std::string n = "Render_0" + std::to_string(k);
            unlock->shapes.push_back(n);
            unlock->shapesHand.push_back(n);
            unlock->shapesBorder.push_back("ShapeBorder" + std::to_string(k));
            unlock->shapesHandBorder.push_back("HandBorder" + std::to_string(k));
        }
        unlock->shapeImage = Node(panel, "Shape")->AddComponent<engine::Image>();
        auto* render = Node(panel, "Render")->AddComponent<engine::Image>();
        render->filled = true;
        unlock->renderImage = render;
        // Walks the addresses of the two line fields so that each is given a node of its own,
        // although both nodes are called "Line".
        for (auto* line : {&unlock->startLine, &unlock->endLine}) {
            engine::Node* n = Node(panel, "Line");
            *line = n->AddComponent<engine::RectPosition>();
        }
        unlock->shapePercentText = TextOn(panel, "Percent");
        engine::Node* bonusButton = Node(panel, "UnlockButton");
        bonusButton->AddComponent<engine::Button>();
        // A second node named "Percent", this one under the button. Looking it up by name alone
        // could find the panel's text instead.
        unlock->buttonPercenttext = TextOn(bonusButton, "Percent");
        unlock->unlockButton = bonusButton;
        unlock->skipButton = Node(panel, "Skip");
        unlock->skipButton->AddComponent<engine::Button>();
        // The claim panel is the controller's claim panel.
        engine::Node* claim = gm->ui_claimDonut.get();
        // The node is moved, not copied, so the controller and the unlock screen work on the same
        // claim panel, and hiding the unlock panel takes the claim panel out of view too.
        claim->SetParent(panel, false);
        unlock->ui_ClaimPanel = claim;
        unlock->claimImage = Node(claim, "ClaimImage")->AddComponent<engine::Image>();
        unlock->Shape3D = Previews(claim, "Shape3D");
        unlock->Hand3D = Previews(claim, "Hand3D");
        unlock->Shape3D->AddComponent<engine::Animator>();
        unlock->Hand3D->AddComponent<engine::Animator>();
        // Starts on the shape previews by sharing their node, as the store does.
        unlock->Image3D = unlock->Shape3D;
    }

    void BuildFail() {
        engine::Node* panel = gm->ui_levelFail.get();
        panel->SetActive(false);
        fail = panel->AddComponent<FailLevel>();
        fail->revivePanel = Node(panel, "Revive");
        fail->gameOverPanel = Node(panel, "GameOver");
        fail->reviveFill = Node(fail->revivePanel.get(), "Fill")->AddComponent<engine::Image>();
        engine::Node* button = Node(fail->revivePanel.get(), "ReviveButton");
        fail->reviveBtn = button->AddComponent<engine::Button>();
        // Caption has to come before the inner button: the offers test takes child 1 of this node
        // as the button whose interactable flag the fail panel switches.
        Node(button, "Caption");
        ButtonOn(button, "Press");
        fail->reviveBtnAnimator = button->AddComponent<engine::Animator>();
    }

    void BuildBonus() {
        engine::Node* panel = gm->ui_BonusPlayUI.get();
        panel->SetActive(false);
        bonusOffer = panel->AddComponent<BonusLevel>();
    }

    void BuildPrize() {
        engine::Node* panel = gm->ui_dailyRewardPanel.get();
        // The calendar and the box go on the parent, so they keep ticking while the panel is
        // closed. The countdown texts are expected to change in that state.
        engine::Node* holder = panel->parent();
        calendar = holder->AddComponent<PrizeCalendar>();
        // Entry n pays day n + 1: day 1 takes entry 0 and pays 100, day 5 takes entry 4 and pays
        // 500. Distinct amounts show which entry was used.
        for (int reward : {100, 200, 300, 400, 500, 600, 700, 800, 900})
            calendar->rewards.push_back({"COINS", reward, "coin"});
        box = holder->AddComponent<PrizeBoxPanel>();
        box->canvas = panel;
        panel->AddComponent<DailyRewardPanel>()->RewardInterface = box;
        box->buttonClaim = ButtonOn(panel, "Claim");
        box->buttonDoubleClaim = ButtonOn(panel, "DoubleClaim");
        box->buttonGetNow = ButtonOn(panel, "GetNow");
        box->buttonClose = ButtonOn(panel, "Close");
        box->buttonCloseWindow = ButtonOn(panel, "CloseWindow");
        box->textTimeDue = TextOn(panel, "TimeDue");
        box->timeText = TextOn(panel, "Time");
        box->RewardText = Node(panel, "RewardText");
        TextOn(box->RewardText.get(), "Amount");
        box->rewardAvailable = Node(panel, "RewardAvailable");
        box->collectImage = Node(panel, "CollectImage");
        engine::Node* day = Node(panel, "Day");
        auto* view = day->AddComponent<PrizeDayView>();
        view->dayText = TextOn(day, "DayText");
        view->rewardText = TextOn(day, "Amount");
        box->dayView = view;
        box->rewardParticle = Node(panel, "RewardParticle");
        box->claimParticle = Node(panel, "ClaimParticle");
        engine::Node* gift = Node(panel, "Box");
        auto boxController = std::make_shared<engine::AnimatorController>();
        boxController->Bool("BoxOpen").State("Closed");
        gift->AddComponent<engine::Animator>(boxController);
        box->rewardContainer = gift;
        // The same image node the constructor marked under the coin display, so that step has to
        // come before this builder.
        box->cashImage = cashimg;
        box->coinSystem = gm->ui_coin;
    }

    // Plugs an ad network in with a rewarded advert and an interstitial ready.
    HeldNetwork& Adverts() {
        auto* net = world.CreateNode("AdsManager")->AddComponent<HeldNetwork>();
        // The gate and the three flags are static, not part of the scene, so what is set here
        // holds beyond this object. Tests that depend on a flag set it themselves.
        AdvertGate::network = net;
        GameConstants::isMaxInitialized = true;
        GameConstants::isRewardedAdReady = true;
        GameConstants::isInterstitialAdReady = true;
        return *net;
    }

    // The fallback of -1 tells a missing key from a saved balance of zero.
    int Coins() { return world.prefs().GetInt("Coins", -1); }
    // Runs frames only. The wall clock stands still meanwhile, so anything counted in hours needs
    // clock->Advance as well.
    void Seconds(float s) { world.RunSeconds(s); }
    // The run has been won with this run money: the win screen opens.
    void Win(int cash) {
        // Set before the call so that the win screen opens on this amount. The single frame
        // afterwards lets the newly shown components run once.
        SnakeController::m_cash = cash;
        gm->ScoreMultiplier();
        world.Frame(1.f / 60.f);
    }
};

}  // namespace sugarloop::testing
