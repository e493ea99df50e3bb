#pragma once
// References the scene must set. A component that finds one missing logs an error naming its
// node path and the reference, once per call site, reference and component, and goes on
// without it:
//     if (!engine::Required(target, *this, "target")) return;
// Where a null reference is a normal state (optional, destroyed mid-routine) test it plainly.
#include <string_view>

namespace engine {

class Component;

// Where a call was written. The compilers' builtins, since not every standard library this game
// builds with (clang 14 on libstdc++, emscripten's libc++) has std::source_location.
struct CallSite {
    const char* file;
    int line;
    static constexpr CallSite Here(const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE()) {
        return {file, line};
    }
};

namespace detail {
void ReportMissing(const Component& who, std::string_view what, const CallSite& site);
}

template <class Ref>
bool Required(const Ref& ref, const Component& who, std::string_view what,
              const CallSite& site = CallSite::Here()) {
    if (static_cast<bool>(ref)) return true;
    detail::ReportMissing(who, what, site);
    return false;
}

}  // namespace engine
