#include "game/telemetry/saved_progress.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"

namespace sugarloop::Saved {
namespace {
engine::Preferences& Store() {
    return engine::World::Current().prefs();
}
}  // namespace

int Within(IntKey key, int stored, int fallback) {
    if (stored >= key.min && stored <= key.max) return stored;
    return key.outside == OutOfRange::Clamp ? std::clamp(stored, key.min, key.max) : fallback;
}

float Within(FloatKey key, float stored, float fallback) {
    if (std::isnan(stored)) return fallback;
    return std::clamp(stored, key.min, key.max);
}

int Get(IntKey key, int fallback) {
    const std::optional<int> v = Store().FindInt(key.name);
    return v ? Within(key, *v, fallback) : fallback;
}
float Get(FloatKey key, float fallback) {
    const std::optional<float> v = Store().FindFloat(key.name);
    return v ? Within(key, *v, fallback) : fallback;
}

namespace {
int Saturate(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int AddSaturated(int a, int b) {
    return Saturate(static_cast<int64_t>(a) + b);
}
int TimesSaturated(int a, int b) {
    return Saturate(static_cast<int64_t>(a) * b);
}
std::string Get(StringKey key, std::string_view fallback) {
    return Store().GetString(key.name, std::string(fallback));
}
void Set(IntKey key, int value) {
    Store().SetInt(key.name, value);
}
void Set(FloatKey key, float value) {
    Store().SetFloat(key.name, value);
}
void Set(StringKey key, std::string_view value) {
    Store().SetString(key.name, std::string(value));
}
void Delete(IntKey key) {
    Store().DeleteKey(key.name);
}
void Delete(FloatKey key) {
    Store().DeleteKey(key.name);
}
void Delete(StringKey key) {
    Store().DeleteKey(key.name);
}

UnlockList ParseUnlocks(std::string_view text) {
    UnlockList list{};
    for (size_t i = 0; i < list.size(); ++i) {
        // Item i is unlocked when it holds a digit other than 0; whatever digit that is, the
        // entry is i, so nothing downstream meets an item number outside 0 … 5.
        const char c = i < text.size() ? text[i] : '0';
        list[i] = (c >= '1' && c <= '9') ? static_cast<int>(i) : 0;
    }
    return list;
}

std::string FormatUnlocks(const UnlockList& list) {
    std::string out;
    for (int v : list) out += std::to_string(v);
    return out;
}

UnlockList ReadUnlocks(StringKey key) {
    return ParseUnlocks(Get(key, "000000"));
}
void WriteUnlocks(StringKey key, const UnlockList& list) {
    Set(key, FormatUnlocks(list));
}

}  // namespace sugarloop::Saved
