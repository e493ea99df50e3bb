#pragma once
// Icons that fly across a screen (cash to the coin counter): copies of a template made as the
// screen starts and handed back when they land, so a flight allocates nothing. When more fly at
// once than were made, the extra ones are copied there and then and destroyed on landing.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "game/chain/prepared_copies.hpp"

namespace sugarloop {

class FlyingIcons {
  public:
    // `count` copies of `original`; the nodes they fly under get room for them.
    void Prepare(engine::World& w, const engine::Node& original, size_t count,
                 std::initializer_list<engine::Node*> parents);
    // A copy of `original` under `parent`, at world position `at`, unturned in the world and at
    // its own scale one, active as the template is.
    engine::Node* Launch(engine::World& w, const engine::Node& original, engine::Node* parent,
                         engine::Vector3 at);
    // Every icon of the list lands (it is hidden for the next flight) and the list is emptied.
    void LandAll(std::vector<engine::NodeRef>& icons);

  private:
    PreparedCopies copies_;
};

}  // namespace sugarloop
