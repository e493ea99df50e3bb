#pragma once
// The bottom folder of game/ (game/state): the shared run state, the singleton helper, the sound
// keys and the host interfaces through which lower folders call up into the level controller.
// It includes nothing of game/ but the preference-key accessors of telemetry/.
// The shared game state: the flags and counters every subsystem polls, the run money and the
// static instances the game finds its long-lived components by. All of it is one RunState that
// the current world owns; the static names (GameConstants::IsPlayerMoving, SnakeController::
// m_cash, GameManager::inst, SoundManager::Instance ...) resolve to it. A new world therefore
// starts from the defaults written below, and nothing carries over from one world to the next.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/signal.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "game/state/sound_key.hpp"

namespace sugarloop {

struct RunState {
    // Run state
    bool IsPlayerMoving = false;
    bool LevelStarted = false;
    bool LevelLoaded = false;
    int CurrentCash = 0;
    int TotalCash = 0;
    // Advert cadence and state
    int AdsCounter = 1;
    int RestartAdsCounter = 0;
    bool LevelFailed = false;
    bool bonusLevel = false;
    bool revive = false;
    bool canShowAd = false;
    bool isMaxInitialized = false;
    bool isAdmobInitialized = false;
    bool isRewardedAdReady = false;
    bool isInterstitialAdReady = false;
    bool AdsRemoved = false;
    int memorySize = 1024;
    engine::NodeRef AdsManager;
    bool magnetAd = false;
    // Bought for the coming run
    bool magnetRecieved = false;
    bool shieldRecieved = false;
    float shieldTime = 10.f;
    int scoreToAdd = 0;
    // Settings
    bool Haptic = false;
    bool Sound = false;
    bool Music = false;

    // The run money, SnakeController::m_cash: 1 at every level start.
    int m_cash = 1;
    // The daily prize's day counter, PrizeBoxPanel::dayCounter.
    int prizeDayCounter = 0;

    // The ad manager's lists, raised when a rewarded advert has loaded and when loading one
    // failed (MaxAdsManager::OnAdsLoaded, OnAdsLoadedFailed), and its MREC and app-open units.
    base::Signal<> OnAdsLoaded;
    base::Signal<> OnAdsLoadedFailed;
    std::string MRecAdUnitId;
    std::string AppOpenAdUnitId;

    // The static instance registered under `key` (see InstanceOf).
    engine::Handle<engine::Component>& Instance(const void* key) {
        for (auto& [k, h] : instances_)
            if (k == key) return h;
        return instances_.emplace_back(key, nullptr).second;
    }

    // The current world's run state.
    static RunState& Current() { return engine::World::Current().userState().Get<RunState>(); }

  private:
    std::vector<std::pair<const void*, engine::Handle<engine::Component>>> instances_;
};

// A static name for one member of the current world's run state: reads, assigns and updates
// it as if it were the member itself.
template <auto Member>
class Shared {
  public:
    using T = std::remove_reference_t<decltype(std::declval<RunState&>().*Member)>;

    static T& ref() { return RunState::Current().*Member; }
    operator T&() const { return ref(); }
    T& operator=(const T& v) const { return ref() = v; }
    template <class U>
    T& operator+=(const U& v) const {
        return ref() += v;
    }
    template <class U>
    T& operator-=(const U& v) const {
        return ref() -= v;
    }
    T* operator->() const { return &ref(); }
};

// The run money under its own name, for code that does not know the chain
// (SnakeController::m_cash is the same value).
inline constexpr Shared<&RunState::m_cash> RunMoney{};

template <class Key>
inline constexpr char kInstanceKey = 0;

// A static instance member: the component of type T registered under Key (T itself, or an
// interface T implements) in the current world's run state. Reads like a handle. The game's one
// singleton idiom: each class says on creation whether it claims the slot (the first one wins)
// or takes it over (the last one wins), and what it does with a duplicate.
template <class T, class Key = T>
class InstanceOf {
  public:
    T* get() const { return static_cast<T*>(slot().get()); }
    T* operator->() const {
        T* t = get();
        if (!t) throw engine::DeadHandleError("no " + std::string(typeid(T).name()) + " instance");
        return t;
    }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    const InstanceOf& operator=(T* t) const {
        slot() = engine::Handle<engine::Component>(t);
        return *this;
    }
    const InstanceOf& operator=(std::nullptr_t) const {
        slot() = nullptr;
        return *this;
    }
    friend bool operator==(const InstanceOf& a, std::nullptr_t) { return !a; }
    friend bool operator==(const InstanceOf& a, const T* b) { return a.get() == b; }

    // Stores t unless a live instance is stored already; true when t is the instance.
    bool Claim(T* t) const {
        if (!get()) *this = t;
        return get() == t;
    }

  private:
    static engine::Handle<engine::Component>& slot() {
        return RunState::Current().Instance(&kInstanceKey<Key>);
    }
};

struct GameConstants {
    // Run state
    static inline Shared<&RunState::IsPlayerMoving> IsPlayerMoving;
    static inline Shared<&RunState::LevelStarted> LevelStarted;
    static inline Shared<&RunState::LevelLoaded> LevelLoaded;
    static inline Shared<&RunState::CurrentCash> CurrentCash;
    static inline Shared<&RunState::TotalCash> TotalCash;
    // Advert cadence and state
    static inline Shared<&RunState::AdsCounter> AdsCounter;
    static inline Shared<&RunState::RestartAdsCounter> RestartAdsCounter;
    static inline Shared<&RunState::LevelFailed> LevelFailed;
    static inline Shared<&RunState::bonusLevel> bonusLevel;
    static inline Shared<&RunState::revive> revive;
    static inline Shared<&RunState::canShowAd> canShowAd;
    static inline Shared<&RunState::isMaxInitialized> isMaxInitialized;
    static inline Shared<&RunState::isAdmobInitialized> isAdmobInitialized;
    static inline Shared<&RunState::isRewardedAdReady> isRewardedAdReady;
    static inline Shared<&RunState::isInterstitialAdReady> isInterstitialAdReady;
    static inline Shared<&RunState::AdsRemoved> AdsRemoved;
    static inline Shared<&RunState::memorySize> memorySize;
    static inline Shared<&RunState::AdsManager> AdsManager;
    static inline Shared<&RunState::magnetAd> magnetAd;
    // Bought for the coming run
    static inline Shared<&RunState::magnetRecieved> magnetRecieved;
    static inline Shared<&RunState::shieldRecieved> shieldRecieved;
    static inline Shared<&RunState::shieldTime> shieldTime;
    static inline Shared<&RunState::scoreToAdd> scoreToAdd;
    // Settings
    static inline Shared<&RunState::Haptic> Haptic;
    static inline Shared<&RunState::Sound> Sound;
    static inline Shared<&RunState::Music> Music;

    // The boot reset, run once per process when the splash loader finishes.
    static void InitializeConstants();
};

}  // namespace sugarloop
