// Every rewarded offer of the game against a hostile ad network: thousands of seeded random
// network scripts (fills and failures, early closes, display failures, duplicated, missing and
// reordered reward and hidden events, endings that arrive late or after a scene change), with
// the player closing adverts and tapping twice. Whatever the network does:
//   - a showing pays at most once, and never unless the network granted its reward;
//   - a showing watched to the end pays, however its reward is reported: late (long after the
//     lost-close watch has given the run back), after its hidden event, or with the hidden
//     event missing or doubled; one the player closed early pays nothing;
//   - within 10 simulated seconds of the advert leaving the screen the player has a way on (the
//     screen moves on by itself, or a button of the screen still works);
//   - coins change only by the offer's own rule;
//   - nothing crashes (the test runs under AddressSanitizer in the dev build).
//
// ./test runs 600 sequences. The full run:
//   SUGARLOOP_HOSTILE_SEQUENCES=10000 build/release/devbin/game_tests --gtest_filter='Hostile*'
// SUGARLOOP_HOSTILE_SEED picks another seed. A failure prints the sequence as a Sequence
// literal to keep in the regression table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scenes.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/data.hpp"
#include "game/services/game_services.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/state/game_constants.hpp"
#include "screens_fixture.hpp"
#include "services_fixture.hpp"

using namespace sugarloop;
using sdk::ads::AdFormat;
using sdk::ads::NetworkScript;
using sdk::ads::ShowKind;
using sugarloop::testing::ScreensScene;
using sugarloop::testing::TestAdsConfig;

namespace {

enum class Offer {
    WinMultiply,
    UnlockBonus,
    UnlockClaim,
    StoreUnlock,
    BoostSpeed,
    BoostScore,
    BoostShield,
    MagnetBoost,
    MagnetPickup,
    Revive,
    BonusLevel,
    PrizeDouble,
    PrizeNow,
};
constexpr int kOffers = 13;

const char* Name(Offer o) {
    static const char* names[kOffers] = {
        "WinMultiply", "UnlockBonus", "UnlockClaim", "StoreUnlock",  "BoostSpeed",
        "BoostScore",  "BoostShield", "MagnetBoost", "MagnetPickup", "Revive",
        "BonusLevel",  "PrizeDouble", "PrizeNow"};
    return names[static_cast<int>(o)];
}

// One hostile sequence: the offer, the network's script and what the player does.
struct Sequence {
    Offer offer;
    std::string script;  // the ad network's JSON script (sdk/ads/README.md)
    // Seconds after the tap at which the player presses the advert's close button.
    std::optional<double> closeAt;
    bool tapTwice = false;  // the offer is tapped again while its advert is up
    // Seconds after the tap at which the game loads the restart scene.
    std::optional<double> sceneChangeAt;
};

std::string Describe(const Sequence& s) {
    std::ostringstream o;
    o << "Sequence{Offer::" << Name(s.offer) << ", R\"(" << s.script << ")\", ";
    if (s.closeAt)
        o << *s.closeAt;
    else
        o << "std::nullopt";
    o << ", " << (s.tapTwice ? "true" : "false") << ", ";
    if (s.sceneChangeAt)
        o << *s.sceneChangeAt;
    else
        o << "std::nullopt";
    o << "}";
    return o.str();
}

// ---- The random network ---------------------------------------------------------------------

double Tenths(engine::Random& r, int lo, int hi) {
    return r.Range(lo, hi + 1) / 10.0;
}

nlohmann::json RandomShow(engine::Random& r) {
    using nlohmann::json;
    json s;
    const double duration = Tenths(r, 20, 80);
    const int kind = r.Range(0, 10);
    if (kind < 4) {
        s["outcome"] = "watched";
    } else if (kind < 5) {
        s["outcome"] = "clicked";
        s["clicked_after"] = Tenths(r, 0, static_cast<int>(duration * 10));
    } else if (kind < 8) {
        s["outcome"] = "closed_early";
        s["after"] = Tenths(r, 1, static_cast<int>(duration * 10) - 1);
    } else {
        s["outcome"] = "display_failed";
        s["code"] = r.Range(-5, 10);
        return s;
    }
    s["duration"] = duration;
    // How the end is reported: mostly as a real network does, often not.
    if (r.value() < 0.35f) s["rewards"] = r.Range(0, 3);
    if (r.value() < 0.25f) s["hidden"] = r.Range(0, 3);
    if (r.value() < 0.2f) s["reward_after_hidden"] = true;
    // Up to well past the lost-close watch (5 s) and the player's way on (10 s).
    if (r.value() < 0.2f) s["late"] = Tenths(r, 1, 150);
    return s;
}

Sequence RandomSequence(engine::Random& r) {
    using nlohmann::json;
    Sequence q;
    q.offer = static_cast<Offer>(r.Range(0, kOffers));
    json script;
    json& rewarded = script["rewarded"];
    rewarded["fill_seconds"] = Tenths(r, 1, 20);
    json loads = json::array();
    for (int i = r.Range(0, 4); i > 0; --i) {
        if (r.value() < 0.6f)
            loads.push_back({{"fail", r.Range(-1010, 300)}, {"after", Tenths(r, 0, 10)}});
        else
            loads.push_back({{"fill_after", Tenths(r, 1, 20)}});
    }
    if (!loads.empty()) rewarded["load"] = loads;
    json shows = json::array();
    for (int i = r.Range(1, 4); i > 0; --i) shows.push_back(RandomShow(r));
    rewarded["show"] = shows;
    if (r.value() < 0.3f) {
        // Interstitials misbehave as well (the fail panel and the win screen may show one).
        json inter = json::array();
        for (int i = r.Range(1, 3); i > 0; --i) {
            json s = RandomShow(r);
            s.erase("rewards");
            s.erase("reward_after_hidden");
            inter.push_back(s);
        }
        script["interstitial"]["show"] = inter;
    }
    q.script = script.dump();
    if (r.value() < 0.3f) q.closeAt = Tenths(r, 0, 70);
    q.tapTwice = r.value() < 0.25f;
    if (r.value() < 0.1f) q.sceneChangeAt = Tenths(r, 0, 120);
    return q;
}

// ---- The world ------------------------------------------------------------------------------

// Stands in the advert gate in front of the ad manager and counts, per showing it got, how
// often the manager ran the game's reward callback.
struct Payments {
    std::vector<int> perShowing;  // by showing, in the order the network's script lists them
};

class CountingNetwork : public engine::Behaviour<CountingNetwork, AdNetwork> {
  public:
    engine::Handle<MaxAdsManager> inner;
    std::shared_ptr<Payments> payments = std::make_shared<Payments>();
    int requests = 0;

    void ShowInterstitial() override {
        if (inner) inner->ShowInterstitial();
    }
    bool ShowRewardedAd(std::function<void()> onReward) override {
        ++requests;
        if (!inner) return false;
        const size_t showing = payments->perShowing.size();
        std::shared_ptr<Payments> p = payments;
        const bool shown = inner->ShowRewardedAd([p, showing, onReward] {
            ++p->perShowing.at(showing);
            if (onReward) onReward();
        });
        // A refused show does not use up the script's entry.
        if (shown) payments->perShowing.push_back(0);
        return shown;
    }
    void ShowBanner() override {
        if (inner) inner->ShowBanner();
    }
    void HideBanner() override {
        if (inner) inner->HideBanner();
    }
    void ShowMrec() override {
        if (inner) inner->ShowMrec();
    }
    void HideMrec() override {
        if (inner) inner->HideMrec();
    }
};

struct HostileWorld {
    static constexpr float kFrame = 1.f / 30.f;

    ScreensScene scene;
    std::unique_ptr<GameServices> services;
    MaxAdsManager* ads = nullptr;
    CountingNetwork* gate = nullptr;

    explicit HostileWorld(const NetworkScript& script) {
        GameServicesOptions o;
        o.adScript = script;
        o.release = sdk::services::Release::WhenReleased;
        o.echoLog = false;
        o.journal.writeFile = false;
        o.adsConfig = TestAdsConfig();
        o.traceLimit = 256;
        scene.world.MakeCurrent();
        services = std::make_unique<GameServices>(scene.world, std::move(o));
        content::EnsurePersistentObjects(scene.world);
        engine::Node* adsNode = Data::Instance()->AdsManager.get();
        ads = adsNode->GetComponent<MaxAdsManager>();
        gate = adsNode->AddComponent<CountingNetwork>();
        gate->inner = ads;
        AdvertGate::network = gate;
    }
    ~HostileWorld() { services.reset(); }

    engine::World& world() { return scene.world; }
    GameManager* gm() { return GameManager::inst.get(); }
    sdk::ads::Network& network() { return services->adNetwork(); }
    double now() const { return scene.world.unscaledTime(); }
    void Frame() {
        services->Pump();
        scene.world.Frame(kFrame);
    }
    void Run(double seconds) {
        const double end = now() + seconds;
        while (now() + 1e-9 < end) Frame();
    }
    template <class F>
    bool RunUntil(double seconds, F done) {
        const double end = now() + seconds;
        while (now() + 1e-9 < end) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    bool RewardedOnScreen() {
        auto s = network().showing();
        return s && s->ad.format == AdFormat::Rewarded;
    }
    int Coins() { return scene.world.prefs().GetInt("Coins", 100); }
    int Design(const std::string& name) {
        int n = 0;
        for (const auto& e : services->gameAnalytics().Events())
            n += e.kind == sdk::game_analytics::EventKind::Design && e.name == name;
        return n;
    }
};

// What an offer is, in terms a player sees.
struct OfferProbe {
    std::function<void()> tap;
    // The screen has moved on by itself (a reward took effect, or the game gave the run back).
    std::function<bool()> movedOn;
    // A button the player can still press when the screen has not moved on; null when the
    // offer leaves nothing to press (the screen it sits on carries on by itself).
    std::function<void()> wayOn;
    // The coins after everything settled, given whether any reward callback ran.
    std::function<std::string(int delta, int callbacks)> coins;
};

std::string CoinsIn(int delta, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (delta == a) return {};
    return "coins changed by " + std::to_string(delta);
}

// Builds the offer's screen and returns how to drive and judge it.
OfferProbe SetUp(HostileWorld& w, Offer offer) {
    ScreensScene& s = w.scene;
    engine::Preferences& prefs = w.world().prefs();
    GameManager* gm = s.gm;
    OfferProbe p;
    const int level = [&] {
        switch (offer) {
            case Offer::BoostSpeed:
            case Offer::BoostScore:
            case Offer::BoostShield:
            case Offer::MagnetBoost:
                return 5;
            default:
                return 3;
        }
    }();
    prefs.SetInt("Level", level);
    if (offer == Offer::UnlockClaim) {
        prefs.SetFloat("Render", 0.2f);
        prefs.SetInt("UnlockIndex", 1);
    }
    if (offer == Offer::BoostSpeed || offer == Offer::BoostScore || offer == Offer::BoostShield)
        prefs.SetInt("Coins", 0);  // the boosts are offered for an advert
    if (offer == Offer::MagnetBoost) prefs.SetInt("FirstMagnet", 0);
    s.Boot();
    w.Frame();
    // The SDK starts and a rewarded advert loads (or keeps failing).
    w.ads->InitializeMaxAds();
    w.RunUntil(40, [] { return GameConstants::isRewardedAdReady; });

    const int startLevel = gm->m_currentLevel;
    auto levelMovedOn = [gm, startLevel] { return gm->m_currentLevel > startLevel; };
    switch (offer) {
        case Offer::WinMultiply:
            s.Win(150);
            s.win->_imgPos->SetAnchoredX(-5);
            s.pointer->GetComponent<WinPointerCurved>()->Muptiplier(5);
            w.Frame();
            p.tap = [&s] { s.win->WatchVideo(true); };
            p.movedOn = [gm] { return gm->ui_unlockShape->activeSelf(); };
            p.wayOn = [&s] { s.win->GetCoins(); };
            p.coins = [](int d, int cb) {
                if (d == 750 && cb == 0) return std::string("multiplied without a reward");
                return CoinsIn(d, {150, 750});
            };
            break;
        case Offer::UnlockBonus:
            gm->ShowUnlockPanel();
            w.Run(2.8);
            p.tap = [&s] { s.unlock->WatchVideo(); };
            p.movedOn = levelMovedOn;
            p.wayOn = [&s] { s.unlock->NextLevel(false); };
            break;
        case Offer::UnlockClaim:
            gm->ShowUnlockPanel();
            w.Run(2.5);
            p.tap = [&s] { s.unlock->ClaimReward(); };
            p.movedOn = levelMovedOn;
            p.wayOn = [&s] { s.unlock->NextLevel(false); };
            break;
        case Offer::StoreUnlock:
            gm->ShowStore();
            p.tap = [&s] { s.store->WatchVideo(3); };
            p.movedOn = [gm] { return !gm->ui_Store->activeSelf(); };
            p.wayOn = [gm] { gm->HideStore(); };
            break;
        case Offer::BoostSpeed:
            p.tap = [gm] { gm->UpdateSpeed(); };
            break;
        case Offer::BoostScore:
            p.tap = [gm] { gm->UpdateScore(); };
            break;
        case Offer::BoostShield:
            p.tap = [gm] { gm->UpdateShield(); };
            break;
        case Offer::MagnetBoost:
            p.tap = [gm] { gm->GetMagnetReward(); };
            break;
        case Offer::MagnetPickup: {
            engine::Node* head = w.world().CreateNode("Head");
            head->SetActive(false);
            engine::Handle<SnakeController> snake(head->AddComponent<SnakeController>());
            head->SetActive(true);
            GameConstants::IsPlayerMoving = true;
            p.tap = [snake] {
                if (snake) snake->OfferMagnet();
            };
            p.movedOn = [] { return GameConstants::IsPlayerMoving; };
            break;
        }
        case Offer::Revive:
            gm->LevelFail();
            w.Run(0.5);
            p.tap = [gm] { gm->Revive(); };
            p.movedOn = [&w, gm, before = w.Design("Level_Revive:Level")] {
                return gm->ui_levelFail->activeSelf() || w.Design("Level_Revive:Level") > before;
            };
            break;
        case Offer::BonusLevel:
            gm->ui_BonusPlayUI->SetActive(true);
            p.tap = [&s] { s.bonusOffer->WatchAd(); };
            p.movedOn = [gm] { return !gm->ui_BonusPlayUI->activeSelf(); };
            p.wayOn = [&s] { s.bonusOffer->SkipBonusLevel(); };
            break;
        case Offer::PrizeDouble:
            w.Frame();
            gm->ShowDailyRewardPanel();
            w.Run(1.5);
            p.tap = [&s] { s.box->WatchDoubleClaim(); };
            p.movedOn = [&prefs] { return prefs.GetInt("RewardDay", 0) == 1; };
            p.wayOn = [&s] { s.box->ClaimPrize(); };
            p.coins = [](int d, int cb) {
                if (d == 200 && cb == 0) return std::string("doubled without a reward");
                return CoinsIn(d, {100, 200});
            };
            break;
        case Offer::PrizeNow:
            w.Frame();
            gm->ShowDailyRewardPanel();
            w.Run(1.5);
            s.box->ClaimPrize();
            w.Run(4.5);
            gm->ShowDailyRewardPanel();
            w.Frame();
            p.tap = [&s] { s.box->WatchGetNow(); };
            p.movedOn = [&s] { return s.box->readyToClaim || !s.box->canvas->activeInHierarchy(); };
            p.wayOn = [&s] { s.box->CloseBox(); };
            break;
    }
    // The boosts sit on the start screen, which stays up whatever the advert does.
    if (!p.movedOn) p.movedOn = [gm] { return gm->ui_swipe->activeInHierarchy(); };
    if (!p.coins) p.coins = [](int d, int) { return CoinsIn(d, {0}); };
    return p;
}

// Whether the script's showing `k` grants its reward (before any close by the player).
bool Grants(const NetworkScript& script, size_t k) {
    const auto& shows = *script.format(AdFormat::Rewarded).shows;
    if (k >= shows.size()) return false;
    const sdk::ads::ShowOutcome& s = shows[k];
    if (s.kind == ShowKind::DisplayFailed) return false;
    return s.rewards.value_or(s.kind == ShowKind::ClosedEarly ? 0 : 1) > 0;
}

// What the sequences exercised, so a run shows it tried what it claims.
struct Tally {
    int shown = 0, paid = 0, closedByPlayer = 0, sceneChanges = 0, wayOnPressed = 0;
};

// Plays one sequence; returns what went wrong (empty when every invariant held).
std::vector<std::string> Play(const Sequence& q, Tally* tally = nullptr) {
    Tally ignored;
    Tally& t = tally ? *tally : ignored;
    std::vector<std::string> faults;
    const NetworkScript script = NetworkScript::Parse(q.script, "hostile.json");
    HostileWorld w(script);
    OfferProbe p = SetUp(w, q.offer);
    const int coinsBefore = w.Coins();

    const double tapAt = w.now();
    p.tap();
    std::vector<size_t> closed;  // showings the player closed before their end
    bool tappedTwice = false, sceneChanged = false;
    // The advert phase: until no rewarded advert is on screen and the player's actions are done.
    const double advertEnd = tapAt + 30;
    while (w.now() < advertEnd) {
        const double t = w.now() - tapAt;
        if (q.closeAt && t >= *q.closeAt && closed.empty() && w.RewardedOnScreen()) {
            const auto s = w.network().showing();
            if (w.now() < s->closesAt && !w.gate->payments->perShowing.empty())
                closed.push_back(w.gate->payments->perShowing.size() - 1);
            w.network().CloseShowing();
        }
        if (q.tapTwice && !tappedTwice && t >= 0.5) {
            tappedTwice = true;
            if (!sceneChanged) p.tap();
        }
        if (q.sceneChangeAt && !sceneChanged && t >= *q.sceneChangeAt) {
            sceneChanged = true;
            w.world().scenes().LoadScene(3);
        }
        const bool actionsDone = (!q.tapTwice || tappedTwice) &&
                                 (!q.sceneChangeAt || sceneChanged) &&
                                 (!q.closeAt || t >= *q.closeAt);
        if (actionsDone && !w.RewardedOnScreen()) break;
        w.Frame();
    }
    if (w.RewardedOnScreen()) faults.push_back("a rewarded advert is still on screen 30 s on");

    // A way on within 10 s of the advert leaving the screen.
    if (!sceneChanged && w.gm()) {
        const bool moved = w.RunUntil(10, p.movedOn);
        if (!moved) {
            if (!p.wayOn) {
                faults.push_back("stuck: the screen did not move on within 10 s");
            } else {
                ++t.wayOnPressed;
                p.wayOn();
                if (!w.RunUntil(3, p.movedOn))
                    faults.push_back("stuck: the screen's button did not move it on");
            }
        }
    }
    // Whatever is still due arrives (late endings, coin flights, hand-overs).
    w.Run(16);

    const std::vector<int>& paid = w.gate->payments->perShowing;
    int callbacks = 0;
    for (size_t k = 0; k < paid.size(); ++k) {
        callbacks += paid[k];
        const bool closedByPlayer = std::find(closed.begin(), closed.end(), k) != closed.end();
        const bool grants = Grants(script, k) && !closedByPlayer;
        if (paid[k] > 1)
            faults.push_back("showing " + std::to_string(k) + " paid " + std::to_string(paid[k]) +
                             " times");
        if (paid[k] > 0 && !grants)
            faults.push_back("showing " + std::to_string(k) + " paid without a granted reward");
        if (paid[k] == 0 && grants && !sceneChanged)
            faults.push_back("showing " + std::to_string(k) + " was watched but paid nothing");
    }
    t.shown += !paid.empty();
    t.paid += callbacks > 0;
    t.closedByPlayer += !closed.empty();
    t.sceneChanges += sceneChanged;
    if (!sceneChanged) {
        const std::string coins = p.coins(w.Coins() - coinsBefore, callbacks);
        if (!coins.empty()) faults.push_back(coins);
    }
    return faults;
}

int SequenceCount() {
    if (const char* n = std::getenv("SUGARLOOP_HOSTILE_SEQUENCES")) return std::atoi(n);
    return 600;
}

uint64_t SequenceSeed() {
    if (const char* n = std::getenv("SUGARLOOP_HOSTILE_SEED")) return std::strtoull(n, nullptr, 10);
    return 20261224;
}

}  // namespace

TEST(HostileAdverts, EveryOfferHoldsItsInvariantsAgainstRandomNetworks) {
    const int count = SequenceCount();
    engine::Random rng(SequenceSeed());
    std::map<int, int> perOffer;
    Tally tally;
    int failed = 0, played = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const Sequence q = RandomSequence(rng);
        ++perOffer[static_cast<int>(q.offer)];
        const std::vector<std::string> faults = Play(q, &tally);
        ++played;
        if (faults.empty()) continue;
        std::string all;
        for (const std::string& f : faults) all += "\n  - " + f;
        ADD_FAILURE() << "sequence " << i << ": " << Describe(q) << all;
        if (++failed >= 5) break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "hostile adverts: %d sequences in %.1f s (advert shown in %d, paid in %d, closed by the "
        "player in %d, scene changed in %d, way-on button pressed in %d)\n",
        played, seconds, tally.shown, tally.paid, tally.closedByPlayer, tally.sceneChanges,
        tally.wayOnPressed);
    EXPECT_EQ(static_cast<int>(perOffer.size()), kOffers) << "every offer was tried";
}

// Sequences that found faults, kept as they were found.
TEST(HostileAdverts, KeptSequencesHoldTheirInvariants) {
    const Sequence kept[] = {
        // A revive advert closed early whose hidden event never comes: the fail panel used to
        // stay hidden for good.
        Sequence{Offer::Revive,
                 R"({"rewarded":{"fill_seconds":1.5,"show":[{"after":6.2,"duration":6.6,)"
                 R"("hidden":0,"outcome":"closed_early"}]}})",
                 3.9, false, std::nullopt},
        Sequence{Offer::Revive,
                 R"({"rewarded":{"fill_seconds":1.6,"load":[{"after":0.0,"fail":-66}],"show":[)"
                 R"({"after":1.6,"duration":3.2,"hidden":0,"outcome":"closed_early"},)"
                 R"({"clicked_after":0.3,"duration":6.4,"outcome":"clicked"},{"after":1.9,)"
                 R"("duration":4.8,"hidden":1,"late":5.3,"outcome":"closed_early",)"
                 R"("reward_after_hidden":true,"rewards":1}]}})",
                 std::nullopt, false, std::nullopt},
        // A revive advert watched to the end whose reward and close arrive 7 s after it has
        // gone: the lost-close watch gave the fail panel back at 5 s and the reward used to be
        // dropped.
        Sequence{Offer::Revive, R"({"rewarded":{"show":[{"outcome":"watched","late":7}]}})",
                 std::nullopt, false, std::nullopt},
        // The same on the win screen, and with the reward after the hidden event.
        Sequence{Offer::WinMultiply,
                 R"({"rewarded":{"show":[{"outcome":"watched","late":6.5,)"
                 R"("reward_after_hidden":true}]}})",
                 std::nullopt, false, std::nullopt},
        // Closed by the player, its (empty) ending late: pays nothing, the panel comes back.
        Sequence{Offer::Revive, R"({"rewarded":{"show":[{"outcome":"watched","late":8}]}})", 2.0,
                 false, std::nullopt},
        // The same lost close on a magnet picked up during the run: the run used to stay
        // paused.
        Sequence{Offer::MagnetPickup,
                 R"({"rewarded":{"show":[{"outcome":"closed_early","after":1,"hidden":0}]}})",
                 std::nullopt, false, std::nullopt},
    };
    for (const Sequence& q : kept) {
        std::string all;
        for (const std::string& f : Play(q)) all += "\n  - " + f;
        EXPECT_TRUE(all.empty()) << Describe(q) << all;
    }
}
