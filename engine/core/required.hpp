#pragma once
// References the scene must set. A component that finds one missing logs an error naming its
// node path and the reference, once per call site, reference and component, and goes on
// without it:
//     if (!engine::Required(target, *this, "target")) return;
// Where a null reference is a normal state (optional, destroyed mid-routine) test it plainly.
#include <source_location>
#include <string_view>

namespace engine {

class Component;

namespace detail {
void ReportMissing(const Component& who, std::string_view what, const std::source_location& site);
}

template <class Ref>
bool Required(const Ref& ref, const Component& who, std::string_view what,
              const std::source_location& site = std::source_location::current()) {
    if (static_cast<bool>(ref)) return true;
    detail::ReportMissing(who, what, site);
    return false;
}

}  // namespace engine
