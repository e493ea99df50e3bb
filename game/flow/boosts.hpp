#pragma once
// Boosts for the coming run: speed, score and shield (coins once at 40, then rewarded adverts)
// and the magnet (free the first time, then an advert). One table holds what tells the four
// apart; one purchase path and one grant path serve them all.
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/node.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace engine {
class Text;
class ParticleEffect;
}  // namespace engine

namespace sugarloop {

class GameManager;

enum class BoostKind { Score, Speed, Shield, Magnet };

struct Boost {
    BoostKind kind;
    // Coin price: the stored key (absent for the magnet), the member that holds it, and whether
    // the next purchase is paid in coins.
    std::optional<IntKey> priceKey;
    int GameManager::*price;
    bool GameManager::*withCash;
    // The button, its coin-price variant and text, its advert variant, the purchase burst.
    engine::NodeRef GameManager::*button;
    engine::NodeRef GameManager::*priceNode;
    engine::Handle<engine::Text> GameManager::*priceText;
    engine::NodeRef GameManager::*adNode;
    engine::Handle<engine::ParticleEffect> GameManager::*particle;
    // Feedback when granted (the magnet plays none).
    std::optional<SoundKey> sound;
    // Analytics of the grant: event "Unlock_<name>" with the text parameter <name> = "Unlocked".
    std::string_view event;
    std::string_view parameter;
    // The grant, applied to the current controller; also the reward of the advert path.
    void (GameManager::*grant)();
};

class Boosts {
  public:
    // Score, speed, shield, magnet: the order in which the buttons are refreshed.
    static const std::array<Boost, 4>& Table();
    static const Boost& Of(BoostKind kind);
    // A coin price of 60 or more is paid only through adverts.
    static constexpr int kAdvertOnlyPrice = 60;

    explicit Boosts(GameManager& gm) : gm(gm) {}

    void UpdateBoostButtonUI();
    // The boost button: coins while coin mode is set, else a rewarded advert.
    void Buy(BoostKind kind);
    // A bought boost: its feedback, then its effect, then the refreshed buttons.
    void Increase(BoostKind kind);
    void GetMagnetReward();
    void GetMagnet();
    void GetShield();

    // The reward callback of a boost's advert path, made once for the process.
    static const std::function<void()>& Reward(BoostKind kind);

  private:
    void Effect(BoostKind kind);
    GameManager& gm;
};

}  // namespace sugarloop
