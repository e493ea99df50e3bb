#pragma once
// The simulator's services: a scripted ad network, a remote configuration document and a
// dependency check that completes at a simulated time, and the summary's sections about them.
#include <memory>
#include <nlohmann/json.hpp>

#include "game/services/game_services.hpp"
#include "session.hpp"

namespace engine {
class World;
}

namespace sim {

// Throws std::runtime_error (a script or document that cannot be read, an unknown status).
std::unique_ptr<sugarloop::GameServices> MakeServices(engine::World& world,
                                                      const SessionOptions& options);

// "adverts": every advert request of the game at the advert gate, every call to the network and
// every event the network delivered, with times;
// "analytics": both streams; "services_log": the services' log lines. Ad-network unit ids in
// any of them read as what they are ("<rewarded ad unit>"), as in the record.
void AddServices(nlohmann::json& final, sugarloop::GameServices& services);

}  // namespace sim
