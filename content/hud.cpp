#include "content/hud.hpp"

#include <algorithm>
#include <string>

#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget_look.hpp"
#include "game/flow/game_manager.hpp"
#include "game/services/ads_button.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;
using engine::Vector2;
using engine::World;

namespace {

struct Ui {
    World& w;
    const Palette& p;
    GameManager& gm;

    // A widget anchored at one point of its parent.
    Node* At(Node* parent, std::string name, Vector2 anchor, Vector2 pos, Vector2 size) const {
        Node* n = w.CreateNode(std::move(name), parent);
        auto* r = n->AddComponent<engine::RectPosition>();
        r->anchorMin = r->anchorMax = anchor;
        r->sizeDelta = size;
        r->SetAnchoredPosition(pos);
        return n;
    }
    // A widget covering its parent.
    Node* Fill(Node* parent, std::string name) const {
        Node* n = w.CreateNode(std::move(name), parent);
        auto* r = n->AddComponent<engine::RectPosition>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
        r->SetAnchoredPosition({0, 0});
        return n;
    }
    engine::Image* Picture(Node* n, Color c, const engine::Sprite& sprite = {},
                           bool takesPresses = true) const {
        auto* i = n->AddComponent<engine::Image>();
        i->color = c;
        i->SetSprite(sprite);
        i->raycastTarget = takesPresses;
        return i;
    }
    engine::Text* Label(Node* parent, std::string name, std::string text, int size,
                        Vector2 anchor = {0.5f, 0.5f}, Vector2 pos = {},
                        Vector2 box = {600, 100}) const {
        Node* n = At(parent, std::move(name), anchor, pos, box);
        auto* t = n->AddComponent<engine::Text>();
        t->text = std::move(text);
        t->fontSize = size;
        t->bold = true;
        return t;
    }
    // A pressable card whose click runs a GameManager operation. With an icon the icon stands
    // in the card (over the caption, at the foot, when there is one).
    Node* Press(Node* parent, std::string name, Vector2 anchor, Vector2 pos, Vector2 size,
                std::string operation, std::string caption, const engine::Sprite& icon = {}) const {
        Node* n = At(parent, std::move(name), anchor, pos, size);
        Picture(n, p.hudButton->color);
        auto* b = n->AddComponent<engine::Button>();
        b->onClick.AddBinding(&gm, std::move(operation));
        const bool both = !caption.empty() && !icon.empty();
        if (!caption.empty())
            Label(n, "Caption", std::move(caption), both ? 30 : 34, {0.5f, both ? 0.f : 0.5f},
                  {0, both ? 24.f : 0.f}, {size.x, both ? 44.f : size.y});
        if (!icon.empty()) {
            const float side = std::min(size.x, size.y) * (both ? 0.62f : 0.78f);
            Picture(At(n, "Icon", {0.5f, both ? 0.6f : 0.5f}, {0, 0}, {side, side}), Color::white(),
                    icon, false);
        }
        return n;
    }
    // A full-screen panel with a backdrop and a title; hidden until GameManager shows it.
    Node* Panel(Node* parent, std::string name, std::string title) const {
        Node* n = Fill(parent, std::move(name));
        Picture(n, p.hudPanel->color);
        Label(n, "Title", std::move(title), 80, {0.5f, 0.72f}, {0, 0}, {1000, 140});
        n->SetActive(false);
        return n;
    }
    // A switch of the settings panel: child 0 shows "on", child 1 "off".
    engine::Image* Toggle(Node* parent, std::string name, float y, std::string operation,
                          std::string caption) const {
        Node* n = At(parent, std::move(name), {0.5f, 1.f}, {110, y}, {190, 96});
        auto* press = Picture(n, Color{1, 1, 1, 0});
        n->AddComponent<engine::Button>()->onClick.AddBinding(&gm, std::move(operation));
        Picture(Fill(n, "On"), Color::white(), sprites::switchOn, false);
        Node* off = Fill(n, "Off");
        Picture(off, Color::white(), sprites::switchOff, false);
        off->SetActive(false);
        Label(n, "Caption", std::move(caption), 40, {0.f, 0.5f}, {-150, 0}, {240, 80});
        return press;
    }
    // The advert marker of an offer: pressable only while a rewarded advert is ready.
    void OfferForAdvert(Node* marker, const std::string& operation) const {
        auto* press = marker->AddComponent<engine::Button>();
        press->onClick.AddBinding(&gm, operation);
        marker->AddComponent<AdsButton>()->AdIcon = press;
    }
    // A boost button: its name, icon and what it does, a coin-price part and an advert part, a
    // particle burst.
    void Boost(Node* hud, std::string name, float x, std::string operation, std::string caption,
               const engine::Sprite& icon, std::string effect, engine::NodeRef& button,
               engine::NodeRef& priceNode, engine::Handle<engine::Text>& priceText,
               engine::NodeRef& adNode, engine::Handle<engine::ParticleEffect>& particle) const {
        Node* b = Press(hud, std::move(name), {0.5f, 0.f}, {x, 250}, {250, 250}, operation, "");
        Label(b, "Caption", std::move(caption), 34, {0.5f, 1.f}, {0, -30}, {240, 50});
        Picture(At(b, "Icon", {0.5f, 1.f}, {0, -92}, {76, 76}), Color::white(), icon, false);
        Label(b, "Effect", std::move(effect), 24, {0.5f, 1.f}, {0, -150}, {240, 36});
        Node* price = At(b, "Price", {0.5f, 0.f}, {0, 42}, {210, 66});
        Picture(price, Color{0.2f, 0.06f, 0.2f, 0.55f}, {}, false);
        Picture(At(price, "Coin", {0.f, 0.5f}, {40, 0}, {50, 50}), Color::white(), sprites::coin,
                false);
        priceText = Label(price, "PriceText", "40", 40, {0.5f, 0.5f}, {22, 0}, {150, 66});
        Node* ad = At(b, "Ad", {0.5f, 0.f}, {0, 42}, {210, 66});
        Picture(ad, Color{0.3f, 0.7f, 1.f, 1}, {}, false);
        Label(ad, "Caption", "FREE", 36, {0.5f, 0.5f}, {-16, 0}, {200, 66});
        OfferForAdvert(ad, operation);
        ScreenKit{w, p}.AdvertBadge(ad, 0.5f);
        Node* fx = At(b, "Particle", {0.5f, 0.5f}, {0, 0}, {10, 10});
        auto* burst = fx->AddComponent<engine::ParticleEffect>();
        burst->startColor = Color{1.f, 0.9f, 0.4f, 1};
        burst->burstCount = 20;
        button = b;
        priceNode = price;
        adNode = ad;
        particle = burst;
    }
};

}  // namespace

HudParts BuildHud(World& w, const Palette& p, GameManager& gm) {
    Ui ui{w, p, gm};
    HudParts parts;
    Node* hud = w.CreateNode("HUD");
    hud->SetActive(false);  // the caller wakes it once everything is wired
    hud->AddComponent<engine::Canvas>();
    parts.canvas = hud;
    gm.gameplayUI = hud;

    // The start panel: a press anywhere on it starts the run.
    Node* swipe = ui.Fill(hud, "Swipe");
    ui.Picture(swipe, Color{1, 1, 1, 0});
    ui.Label(swipe, "Hint", "HOLD AND DRAG TO PLAY", 56, {0.5f, 0.3f}, {0, 0}, {1000, 100});
    Node* hint = ui.At(swipe, "Hand", {0.5f, 0.12f}, {0, 0}, {140, 140});
    ui.Picture(ui.At(hint, "Finger", {0.5f, 0.5f}, {0, 0}, {140, 140}), Color::white(),
               sprites::finger, false);
    hint->AddComponent<engine::Animator>()->SetController(HintHandController());
    gm.ui_swipe = swipe;

    Node* tutorial = ui.At(hud, "TutorialSwipe", {0.5f, 0.42f}, {0, 0}, {800, 120});
    ui.Picture(tutorial, p.hudPanel->color, {}, false);
    ui.Label(tutorial, "Text", "NEW SHAPES IN THE STORE!", 44, {0.5f, 0.5f}, {0, 0}, {800, 120});
    tutorial->SetActive(false);
    gm.ui_tutorialSwipe = tutorial;

    // Level progress: child 0's child 0 is the bar's fill.
    Node* menu = ui.At(hud, "LevelMenu", {0.5f, 1.f}, {0, -130}, {700, 120});
    Node* bar = ui.At(menu, "Bar", {0.5f, 0.f}, {0, 25}, {600, 34});
    ui.Picture(bar, p.hudBar->color, {}, false);
    Node* fill = ui.Fill(bar, "Fill");
    auto* fillImage = ui.Picture(fill, p.hudFill->color, {}, false);
    fillImage->filled = true;
    fillImage->SetFillAmount(0);
    gm.levelText = ui.Label(menu, "LevelText", "LEVEL 1", 48, {0.5f, 1.f}, {0, -25}, {600, 60});
    // The window shows the level and the next one in badges at the bar's ends.
    auto* barLook = bar->AddComponent<engine::WidgetLook>();
    barLook->style = engine::WidgetStyle::NumberedBar;
    barLook->numberText = &gm.levelText->node();
    gm.ui_levelMenu = menu;

    // Coin balance: child 1 carries the text. It sits on the row below the level bar, across
    // from the settings button, so that the bar's end badge never runs into it.
    Node* coins = ui.At(hud, "Coins", {1.f, 1.f}, {-180, -265}, {300, 96});
    ui.Picture(coins, Color{0.35f, 0.1f, 0.3f, 0.35f}, {}, false);
    // The icon is "cashimg": the win screen and the daily prize fly copies of it to it.
    Node* cashimg = ui.At(coins, "cashimg", {0.f, 0.5f}, {48, 0}, {76, 76});
    ui.Picture(cashimg, Color::white(), sprites::coin, false);
    ui.Label(coins, "CoinText", "100", 52, {0.5f, 0.5f}, {40, 0}, {210, 84});
    gm.ui_coin = coins;

    // The run money, large under the level bar while the coin balance is away (the run and its
    // finish). Its own text stays empty: the window shows the money text over the head in it.
    Node* runMoney = ui.At(menu, "RunMoney", {0.5f, 0.f}, {0, -75}, {330, 104});
    ui.Picture(runMoney, Color{0.35f, 0.1f, 0.3f, 0.55f}, {}, false);
    auto* runMoneyText = runMoney->AddComponent<engine::Text>();
    runMoneyText->text = "";
    runMoneyText->fontSize = 84;
    runMoneyText->bold = true;
    runMoneyText->color = Color{1.f, 0.88f, 0.3f, 1};
    auto* runMoneyLook = runMoney->AddComponent<engine::WidgetLook>();
    runMoneyLook->style = engine::WidgetStyle::MirrorText;
    runMoneyLook->standsFor = coins;
    parts.runMoney = runMoney;

    parts.fpsMeter = ui.Label(hud, "Fps", "60 fps", 24, {0.f, 1.f}, {90, -30}, {160, 40});

    gm.ui_settingButton = ui.Press(hud, "SettingButton", {0.f, 1.f}, {90, -250}, {110, 110},
                                   "SettingButtonClicked", "", sprites::settings);

    gm.button_Store = ui.Press(hud, "StoreButton", {0.f, 0.62f}, {110, 0}, {170, 170}, "ShowStore",
                               "STORE", sprites::store);
    gm.button_dailyReward = ui.Press(hud, "DailyRewardButton", {0.f, 0.72f}, {110, 0}, {170, 170},
                                     "ShowDailyRewardPanel", "PRIZE", sprites::gift);
    gm.button_Name = ui.Press(hud, "NameButton", {0.f, 0.82f}, {110, 0}, {170, 170},
                              "OpenDrawPanel", "NAME", sprites::pen);
    gm.button_CloseMrec =
        ui.Press(hud, "CloseMrecButton", {0.5f, 0.f}, {330, 600}, {80, 80}, "HideMRECAd", "X");

    ui.Boost(hud, "IncreaseSpeed", -300, "UpdateSpeed", "SPEED", sprites::speed, "RUN FASTER",
             gm.ui_IncreaseSpeed, gm.PriceSpeed, gm.priceSpeedText, gm.speedAdButton,
             gm.speedParticle);
    ui.Boost(hud, "IncreaseScore", 0, "UpdateScore", "SCORE", sprites::score, "MORE CASH",
             gm.ui_IncreaseScore, gm.PriceScore, gm.priceScoreText, gm.scoreAdButton,
             gm.scoreParticle);
    ui.Boost(hud, "Shield", 300, "UpdateShield", "SHIELD", sprites::shield, "SMASH KNIVES",
             gm.ui_Shield, gm.PriceShield, gm.priceShieldText, gm.shieldAdButton,
             gm.shieldParticle);

    // Magnet offer: child 1 the free marker, child 3 the advert marker.
    Node* magnet =
        ui.Press(hud, "MagnetButton", {1.f, 0.62f}, {-110, 0}, {170, 170}, "GetMagnetReward", "");
    ui.Picture(ui.At(magnet, "Icon", {0.5f, 0.6f}, {0, 0}, {90, 90}), Color::white(),
               sprites::magnet, false);
    ui.Label(magnet, "Free", "FREE", 30, {0.5f, 0.f}, {0, 25}, {160, 40});
    ui.Label(magnet, "Label", "MAGNET", 28, {0.5f, 1.f}, {0, 20}, {170, 40});
    Node* magnetAd = ui.At(magnet, "Ad", {0.5f, 0.f}, {0, 25}, {120, 40});
    ui.Picture(magnetAd, Color{0.3f, 0.7f, 1.f, 1}, {}, false);
    ui.OfferForAdvert(magnetAd, "GetMagnetReward");
    ScreenKit{w, p}.AdvertBadge(magnetAd, 0.42f);
    gm.ui_magnetButton = magnet;

    // The settings panel opens over the side buttons.
    Node* settings = ui.At(hud, "SettingPanel", {0.f, 1.f}, {340, -750}, {520, 900});
    ui.Picture(settings, p.hudPanel->color);
    ui.Label(settings, "Title", "SETTINGS", 48, {0.5f, 1.f}, {0, -50}, {400, 70});
    gm.hapticImage = ui.Toggle(settings, "Haptic", -160, "ToggleHaptic", "HAPTIC");
    gm.soundImage = ui.Toggle(settings, "Sound", -290, "ToggleSound", "SOUND");
    gm.musicImage = ui.Toggle(settings, "Music", -420, "ToggleMusic", "MUSIC");
    // The player options.
    gm.fullscreenImage = ui.Toggle(settings, "Fullscreen", -550, "ToggleFullscreen", "FULLSCREEN");
    gm.reducedMotionImage =
        ui.Toggle(settings, "ReducedMotion", -680, "ToggleReducedMotion", "LESS MOTION");
    gm.largeTextImage = ui.Toggle(settings, "LargeText", -810, "ToggleLargeText", "LARGE TEXT");
    settings->SetActive(false);
    gm.ui_SettingPanel = settings;

    // The screens between the runs, drawn over everything else.
    BuildScreens(w, p, gm, HudAnchors{hud, coins, cashimg});

    Node* exitPanel = ui.Panel(hud, "ExitPanel", "LEAVE THE GAME?");
    ui.Press(exitPanel, "Yes", {0.5f, 0.45f}, {-220, 0}, {360, 130}, "CloseApp", "YES");
    ui.Press(exitPanel, "No", {0.5f, 0.45f}, {220, 0}, {360, 130}, "HideExitPanel", "NO");
    gm.ui_exitPanel = exitPanel;

    Node* offline = ui.Panel(hud, "NoInternetPanel", "NO INTERNET");
    ui.Press(offline, "Retry", {0.5f, 0.4f}, {0, 0}, {360, 130}, "CheckedForInternet", "RETRY");
    gm.ui_NoInternetPanel = offline;

    return parts;
}

}  // namespace sugarloop::content
