/*
 * Reads and writes typed keys in the current world's preference store and turns unlock lists into
 * text and back. The store is looked up on each call, so a change of the current world takes
 * effect at once.
 */
#include "game/telemetry/saved_progress.hpp"

#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"

namespace sugarloop::Saved {
namespace {
engine::Preferences& Store() { return engine::World::Current().prefs(); }
}  // namespace

int Get(IntKey key, int fallback) { return Store().GetInt(key.name, fallback); }
float Get(FloatKey key, float fallback) { return Store().GetFloat(key.name, fallback); }
std::string Get(StringKey key, std::string_view fallback) {
    return Store().GetString(key.name, std::string(fallback));
}
void Set(IntKey key, int value) { Store().SetInt(key.name, value); }
void Set(FloatKey key, float value) { Store().SetFloat(key.name, value); }
void Set(StringKey key, std::string_view value) { Store().SetString(key.name, std::string(value)); }
void Delete(IntKey key) { Store().DeleteKey(key.name); }
void Delete(FloatKey key) { Store().DeleteKey(key.name); }
void Delete(StringKey key) { Store().DeleteKey(key.name); }

UnlockList ParseUnlocks(std::string_view text) {
    UnlockList list{};
    for (size_t i = 0; i < list.size(); ++i) {
        char c = i < text.size() ? text[i] : '0';
        // Characters after the sixth are ignored and a non-digit counts as locked: "01x3" gives
        // {0, 1, 0, 3, 0, 0}.
        list[i] = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
    return list;
}

std::string FormatUnlocks(const UnlockList& list) {
    std::string out;
    // Each entry must be a single digit: a 10 would take two characters and shift the entries
    // after it when the text is read back.
    for (int v : list) out += std::to_string(v);
    return out;
}

UnlockList ReadUnlocks(StringKey key) { return ParseUnlocks(Get(key, "000000")); }
void WriteUnlocks(StringKey key, const UnlockList& list) { Set(key, FormatUnlocks(list)); }

}  // namespace sugarloop::Saved
