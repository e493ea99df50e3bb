#include "engine/core/required.hpp"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

// What this world has reported already. The lifetime is held so that a later component made at
// the same address is not taken for one that has reported.
class MissingReferences {
  public:
    explicit MissingReferences(World&) {}
    bool FirstReport(const Component& who, std::string_view what, const CallSite& site) {
        Key key{site.file, site.line, std::string(what), who.lifetime()};
        return reported_.insert(std::move(key)).second;
    }

  private:
    using Key = std::tuple<std::string_view, int, std::string, std::shared_ptr<Lifetime>>;
    std::set<Key> reported_;
};

}  // namespace

namespace detail {

void ReportMissing(const Component& who, std::string_view what, const CallSite& site) {
    if (!who.world().Subsystem<MissingReferences>().FirstReport(who, what, site)) return;
    Log::Error("{} ({}): missing {}", NodePath(who.node()), who.typeName(), what);
}

}  // namespace detail
}  // namespace engine
