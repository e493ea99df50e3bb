/*
 * Prices, sells and grants the boosts for a run. UpdateBoostButtonUI loads the stored prices,
 * compares them with the balance and sets each withCash flag. Buy trusts that flag and the loaded
 * price, so a refresh has to come before it; it then either charges coins and calls the grant, or
 * hands the same grant to a rewarded advert. Increase plays the feedback, applies the effect and
 * refreshes the buttons again.
 */
#include "game/flow/boosts.hpp"

#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/hud_util.hpp"
#include "game/flow/score_show.hpp"
#include "game/telemetry/analytics_events.hpp"

namespace sugarloop {

using hud::Show;

namespace {

void SendUnlocked(BoostKind kind) {
    const Boost& b = Boosts::Of(kind);
    Analytics::BoostUnlocked(b.event, b.parameter);
}

}  // namespace

// Rows must stay in the order of BoostKind, because Of uses the enum value as the index: Shield is
// 2 and must be the third row. The magnet has no price key and null price members, so code that
// loops over the rows tests priceKey before it follows those pointers.
const std::array<Boost, 4>& Boosts::Table() {
    using G = GameManager;
    static const std::array<Boost, 4> table = {{
        {BoostKind::Score, Keys::ScorePrice, &G::scorePrice, &G::UpdateScoreWithCash,
         &G::ui_IncreaseScore, &G::PriceScore, &G::priceScoreText, &G::scoreAdButton,
         &G::scoreParticle, SoundKey::s_stackAdd, "Unlock_Score", "Score", &G::IncreaseScore},
        {BoostKind::Speed, Keys::SpeedPrice, &G::speedPrice, &G::UpdateSpeedWithCash,
         &G::ui_IncreaseSpeed, &G::PriceSpeed, &G::priceSpeedText, &G::speedAdButton,
         &G::speedParticle, SoundKey::s_stackAdd, "Unlock_Speed", "Speed", &G::IncreaseSpeed},
        {BoostKind::Shield, Keys::ShieldPrice, &G::shieldPrice, &G::UpdateShieldWithCash,
         &G::ui_Shield, &G::PriceShield, &G::priceShieldText, &G::shieldAdButton,
         &G::shieldParticle, SoundKey::s_stackAdd, "Unlock_Shield", "Shield", &G::IncreaseShield},
        {BoostKind::Magnet, std::nullopt, nullptr, nullptr, &G::ui_magnetButton, nullptr, nullptr,
         nullptr, nullptr, std::nullopt, "Unlock_Magnet", "Magnet", &G::GetMagnet},
    }};
    return table;
}

const Boost& Boosts::Of(BoostKind kind) {
    return Table()[static_cast<size_t>(kind)];
}

const std::function<void()>& Boosts::Reward(BoostKind kind) {
    // Built on first use. Each callback keeps the grant but no GameManager, so an advert that ends
    // after a scene change rewards the manager current at that moment, or does nothing if there is
    // none.
    static const std::array<std::function<void()>, 4> rewards = [] {
        std::array<std::function<void()>, 4> r;
        for (const Boost& b : Table())
            r[static_cast<size_t>(b.kind)] = [grant = b.grant] {
                if (GameManager* gm = GameManager::inst.get()) (gm->*grant)();
            };
        return r;
    }();
    return rewards[static_cast<size_t>(kind)];
}

void Boosts::UpdateBoostButtonUI() {
    // A price never stored reads as 40; the result goes into the member that Buy charges.
    for (const Boost& b : Table())
        if (b.priceKey) gm.*b.price = Saved::Get(*b.priceKey, 40);
    for (const Boost& b : Table()) {
        if (!b.priceKey) continue;
        const int price = gm.*b.price;
        const int coins = Saved::Get(Keys::Coins, 100);
        // With 100 coins and a price of 40 the button takes coins. After that purchase the price
        // is 80, past the limit of 60, so it shows the advert however many coins are left.
        if (coins < price || price >= kAdvertOnlyPrice) {
            gm.*b.withCash = false;
            Show(gm.*b.priceNode, false);
            Show(gm.*b.adNode, true);
        } else {
            gm.*b.withCash = true;
            hud::SetText(gm.*b.priceText, ScoreShow(price));
            Show(gm.*b.priceNode, true);
            Show(gm.*b.adNode, false);
        }
    }
}

void Boosts::Buy(BoostKind kind) {
    // withCash is followed without a test, so kind must be a priced boost; the magnet goes through
    // GetMagnetReward.
    const Boost& b = Of(kind);
    if (gm.*b.withCash) {
        // The flag of the last refresh decides; the balance is not tested again.
        const int price = gm.*b.price;
        gm.UpdateCoins(-price);
        // Doubles the stored price, 40 to 80, saturating instead of overflowing. It is saved
        // before the grant so that a refresh made during the grant already reads the new price.
        Saved::Set(*b.priceKey, Saved::TimesSaturated(price, 2));
        (gm.*b.grant)();
    } else {
        // The advert path leaves the stored price as it is.
        gm.ShowRewardedAds(Reward(kind));
    }
}

void Boosts::Increase(BoostKind kind) {
    const Boost& b = Of(kind);
    // Sound and particle are optional in the table; the magnet's row has neither.
    if (b.sound) PlaySound(*b.sound);
    gm.world().haptics().Play(engine::HapticKind::MediumImpact);
    if (b.particle) hud::PlayParticle(gm.*b.particle);
    Effect(kind);
    UpdateBoostButtonUI();
}

void Boosts::Effect(BoostKind kind) {
    switch (kind) {
        case BoostKind::Speed:
            SendUnlocked(kind);
            // Up by 0.5 while at most 25, so never above 25.5.
            if (gm.PlayerMovement && gm.PlayerMovement->playerSpeed <= 25.f)
                gm.SetPlayerSpeed(gm.PlayerMovement->playerSpeed + 0.5f);
            break;
        case BoostKind::Score:
            SendUnlocked(kind);
            GameConstants::scoreToAdd += 1;
            break;
        case BoostKind::Shield:
            // The time adds up over purchases: from the starting 10, one shield gives 13 and two
            // give 16. GetShield sends the analytics event, so this case does not send it itself.
            GameConstants::shieldTime += 3.f;
            GetShield();
            break;
        case BoostKind::Magnet:
            GetMagnet();
            break;
    }
}

void Boosts::GetShield() {
    GameConstants::shieldRecieved = true;
    if (gm.PlayerController) gm.PlayerController->ShowShieldImage();
    SendUnlocked(BoostKind::Shield);
}

void Boosts::GetMagnetReward() {
    // A missing key reads as 1, so the first magnet is free; the 0 stored afterwards sends later
    // requests to the advert.
    if (Saved::Get(Keys::FirstMagnet, 1) == 1) {
        GetMagnet();
        Saved::Set(Keys::FirstMagnet, 0);
    } else {
        // Closing this advert is not a refused revive.
        GameConstants::revive = false;
        gm.ShowRewardedAds(Reward(BoostKind::Magnet));
    }
}

void Boosts::GetMagnet() {
    GameConstants::magnetRecieved = true;
    // Hidden so the magnet cannot be asked for again from this button once it is granted.
    Show(gm.ui_magnetButton, false);
    if (gm.PlayerController) gm.PlayerController->ShowMagnetImage();
    SendUnlocked(BoostKind::Magnet);
}

}  // namespace sugarloop
