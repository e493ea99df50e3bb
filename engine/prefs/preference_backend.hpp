#pragma once
// What the preference store keeps, and the storage interface behind it.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PrefType { Int, Float, String };

// The alternatives are in PrefType order.
using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

inline PrefType TypeOf(const PrefValue& v) {
    return static_cast<PrefType>(v.index());
}
std::string_view PrefTypeName(PrefType type);  // "int", "float", "string"

// Same type and same bits (so 0.0f and -0.0f differ, and a NaN equals itself).
bool SameValue(const PrefValue& a, const PrefValue& b);

struct PrefChange {
    std::string key;
    std::optional<PrefValue> value;  // empty: the key is deleted
};

// One frame's worth of changes: optionally wipe everything, then apply the changes in order.
struct PrefBatch {
    bool clearAll = false;
    std::vector<PrefChange> changes;
};

// Whether progress reaches lasting storage, for a notice on screen and the log.
enum class SavingState {
    Saving,           // every change is stored
    NotSaving,        // changes live in memory only for now; `reason` says why
    SetAsideDamaged,  // saving works, on a fresh store: the damaged one was moved to `damagedCopy`
};
std::string_view SavingStateName(SavingState state);  // "Saving", "NotSaving", "SetAsideDamaged"

struct SavingStatus {
    SavingState state = SavingState::Saving;
    std::string reason;
    std::filesystem::path damagedCopy;  // set whenever a damaged store was moved aside
};

// Storage under a Preferences object. Everything happens on the main thread.
class PreferenceBackend {
  public:
    virtual ~PreferenceBackend() = default;
    // Everything stored, read once when the store opens.
    virtual PrefMap Load() = 0;
    // All or nothing: on false the storage is as it was before the call.
    virtual bool Apply(const PrefBatch& batch) = 0;
    // Whether what Apply accepts lasts; after a refused Apply, the reason.
    virtual SavingStatus Status() const { return {}; }
};

}  // namespace engine
