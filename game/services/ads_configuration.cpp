/*
 * Looks for attached services on every call; the function-local static behind them means the file
 * is read only when a call first finds none.
 */
#include "game/services/ads_configuration.hpp"

#include "game/services/game_services.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop {

const sdk::ads::AdsConfig& AdsConfiguration() {
    if (GameServices* s = GameServices::Current()) return s->adsConfig();
    static const sdk::ads::AdsConfig fromFile = [] {
        try {
            return sdk::ads::LoadAdsConfig();
        } catch (const sdk::ads::ConfigError& e) {
            sdk::Logger()->error("advert configuration: {}", e.what());
            // A failed read is kept too: later calls return this same default configuration
            // without trying the file again.
            return sdk::ads::AdsConfig{};
        }
    }();
    return fromFile;
}

}  // namespace sugarloop
