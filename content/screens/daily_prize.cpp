// The daily prize: the box, the day and its prize, the time left, and the claim, double-claim,
// get-now and close buttons. The box's components sit on a holder that stays active on the start
// screen, so the prize falls due while the panel is closed.
#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/daily_reward_panel.hpp"
#include "game/screens/prize_box_panel.hpp"
#include "game/screens/prize_calendar.hpp"
#include "game/screens/prize_day_view.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;

namespace {

// Days 1 to 8, and the prize of a streak that stays at day 8.
const int kPrizes[] = {100, 150, 200, 300, 400, 500, 750, 1000, 1000};

// The box stores Button pointers, while the kit's Press and AdvertMark work with nodes, so the
// builder keeps the nodes and converts them when it wires the box.
engine::Button* ButtonOf(Node* n) {
    return n->GetComponent<engine::Button>();
}

// Makes a small node with a particle effect and returns the node, not the effect. Only the colour
// and the count are set here; when it bursts is up to the holder of the node.
Node* Burst(const ScreenKit& kit, Node* parent, const char* name, Color color, int count) {
    Node* n = kit.At(parent, name, {0.5f, 0.45f}, {0, 0}, {10, 10});
    auto* fx = n->AddComponent<engine::ParticleEffect>();
    fx->startColor = color;
    fx->burstCount = count;
    return n;
}

}  // namespace

// Splits the prize in two: the calendar and the box go on the holder, everything visible goes on
// the panel below it. The box is then given a pointer to each part it has to change. Apart from
// the labels, the buttons get no target and no method here, so their presses are not bound in this
// builder.
void BuildDailyPrize(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* holder = kit.Fill(hud.hud, "DailyReward");
    auto* calendar = holder->AddComponent<PrizeCalendar>();
    // The order of the array is the order of the days: entry 0 is day 1 with 100 coins, entry 7 is
    // day 8 with 1000, and entry 8 is the prize for staying at day 8. The loop follows the array's
    // size.
    for (size_t i = 0; i < std::size(kPrizes); ++i)
        calendar->rewards.push_back({"COINS", kPrizes[i], sprites::coin});
    auto* box = holder->AddComponent<PrizeBoxPanel>();

    Node* panel = kit.Panel(holder, "DailyRewardPanel");
    // The link runs both ways: the panel's component knows the box, and the box knows the panel as
    // its canvas.
    panel->AddComponent<DailyRewardPanel>()->RewardInterface = box;
    box->canvas = panel;

    kit.Label(panel, "Title", "DAILY PRIZE", 100, {0.5f, 0.8f}, {0, 0}, {1000, 150},
              ScreenColors::gold);
    // Anchored to the top right corner, with a negative offset that pulls it back inside the
    // panel.
    box->buttonCloseWindow =
        ButtonOf(kit.Press(panel, "CloseWindow", {1.f, 1.f}, {-95, -95}, {130, 130}, nullptr, "",
                           "X", ScreenColors::danger));
    box->timeText =
        kit.Label(panel, "Time", "Daily Reward", 64, {0.5f, 0.735f}, {0, 0}, {1000, 90});
    box->textTimeDue = kit.Label(panel, "TimeDue", "", 40, {0.5f, 0.7f}, {0, 0}, {1040, 70});

    Node* day = kit.Card(panel, "Day", {0.5f, 0.62f}, {700, 170});
    auto* view = day->AddComponent<PrizeDayView>();
    // The starting texts and picture match the first calendar entry: day 1, 100, COINS and the
    // coin sprite.
    view->dayText =
        kit.Label(day, "DayText", "DAY 1", 56, {0.3f, 0.5f}, {0, 0}, {300, 90}, ScreenColors::ink);
    view->image = kit.Picture(kit.At(day, "Picture", {0.62f, 0.5f}, {0, 0}, {90, 90}),
                              Color::white(), sprites::coin);
    view->rewardText =
        kit.Label(day, "Amount", "100", 60, {0.8f, 0.6f}, {0, 0}, {220, 80}, ScreenColors::ink);
    view->unitText =
        kit.Label(day, "Unit", "COINS", 32, {0.8f, 0.25f}, {0, 0}, {220, 50}, ScreenColors::ink);
    box->dayView = view;

    Node* ready = kit.At(panel, "RewardAvailable", {0.5f, 0.545f}, {0, 0}, {600, 80});
    kit.Label(ready, "Text", "READY!", 64, {0.5f, 0.5f}, {0, 0}, {600, 80}, ScreenColors::gold);
    // Hidden at first; the box holds the whole node, so showing it brings up the text as well.
    ready->SetActive(false);
    box->rewardAvailable = ready;

    Node* gift = kit.At(panel, "Box", {0.5f, 0.4f}, {0, 0}, {340, 340});
    kit.Picture(gift, Color::white(), sprites::giftBox);
    // The lid is a child of the box picture, so it follows when the animated box node moves.
    kit.Picture(kit.At(gift, "Lid", {0.5f, 0.5f}, {0, 110}, {400, 200}), Color::white(),
                sprites::giftLid);
    gift->AddComponent<engine::Animator>()->SetController(PrizeBoxController());
    box->rewardContainer = gift;
    // An empty node without a picture, anchored at the same point as the gift box.
    box->collectImage = kit.At(panel, "CollectImage", {0.5f, 0.4f}, {0, 0}, {10, 10});
    Node* rewardText = kit.At(panel, "RewardText", {0.5f, 0.4f}, {0, 0}, {700, 170});
    kit.Label(rewardText, "Amount", "0", 130, {0.5f, 0.5f}, {0, 0}, {700, 170}, ScreenColors::gold);
    rewardText->SetActive(false);
    box->RewardText = rewardText;
    box->rewardParticle = Burst(kit, panel, "RewardParticle", ScreenColors::gold, 24);
    box->claimParticle = Burst(kit, panel, "ClaimParticle", Color{1.f, 1.f, 1.f, 1.f}, 16);

    // Claim and double claim share a row: their centres are 470 apart and each is 430 wide, which
    // leaves a gap of 40.
    Node* claim = kit.Press(panel, "Claim", {0.5f, 0.24f}, {-235, 0}, {430, 180}, nullptr, "",
                            "CLAIM", ScreenColors::go);
    Node* twice = kit.Press(panel, "DoubleClaim", {0.5f, 0.24f}, {235, 0}, {430, 180}, nullptr, "",
                            "CLAIM x2", ScreenColors::advert);
    kit.AdvertMark(twice);
    // Centred on the same row and 600 wide, so it overlaps both claim buttons and should not be
    // shown together with them. None of the three is hidden here.
    Node* now = kit.Press(panel, "GetNow", {0.5f, 0.24f}, {0, 0}, {600, 180}, nullptr, "",
                          "GET IT NOW", ScreenColors::advert);
    kit.AdvertMark(now);
    Node* close = kit.Press(panel, "Close", {0.5f, 0.1f}, {0, 0}, {440, 130}, nullptr, "", "CLOSE",
                            ScreenColors::quiet);
    box->buttonClaim = ButtonOf(claim);
    box->buttonDoubleClaim = ButtonOf(twice);
    box->buttonGetNow = ButtonOf(now);
    box->buttonClose = ButtonOf(close);

    box->cashImage = hud.cashimg;
    box->coinSystem = hud.coins;
    box->calendar = calendar;

    // The game manager needs both pointers, because the box sits on the holder and not on the
    // panel.
    gm.ui_dailyRewardPanel = panel;
    gm.rewardInterface = box;
}

}  // namespace sugarloop::content
