#pragma once
// The advert build configuration the game runs with: that of the attached services, or else the
// configuration file read once (a file that cannot be read is one error line and empty ids).
#include "sdk/ads/ads_config.hpp"

namespace sugarloop {

const sdk::ads::AdsConfig& AdsConfiguration();

}  // namespace sugarloop
