/*
 * Reads and writes typed preference keys in the current world's store, and repairs values stored
 * under the wrong type. A number read goes from the store through Within, which forces it into the
 * key's range or swaps in the reader's default; writes pass through unchecked, so the range holds
 * on reading only. The repair walks kAllKeys, turns a mistyped value into a double where it can,
 * and writes it back in the key's own type. Unlock lists are kept as digit strings on top of the
 * string accessors.
 */
#include "game/telemetry/saved_progress.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>

#include "engine/core/log.hpp"
#include "engine/core/number_chars.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"

namespace sugarloop::Saved {
namespace {
// Looked up on each call, so an access follows the current world; the reference should not be kept
// across a change of world.
engine::Preferences& Store() {
    return engine::World::Current().prefs();
}
// The three overloads match the int, float and string a PrefValue can hold, so the visitor in
// RepairStoredTypes picks the store's setter by the type of the converted value.
void SetValue(engine::Preferences& store, std::string_view key, int v) {
    store.SetInt(key, v);
}
void SetValue(engine::Preferences& store, std::string_view key, float v) {
    store.SetFloat(key, v);
}
void SetValue(engine::Preferences& store, std::string_view key, const std::string& v) {
    store.SetString(key, v);
}
}  // namespace

int Within(IntKey key, int stored, int fallback) {
    if (stored >= key.min && stored <= key.max) return stored;
    // A stored ShapePrice of 20 clamps to 12, while a stored Shape of 9 gives the fallback, since
    // the nearest index would select an unrelated item. The fallback itself is not checked against
    // the range.
    return key.outside == OutOfRange::Clamp ? std::clamp(stored, key.min, key.max) : fallback;
}

float Within(FloatKey key, float stored, float fallback) {
    // NaN has to be caught first: it compares false with both ends, so clamp would hand it back
    // unchanged. An infinity simply becomes the nearer end.
    if (std::isnan(stored)) return fallback;
    return std::clamp(stored, key.min, key.max);
}

int Get(IntKey key, int fallback) {
    const std::optional<int> v = Store().FindInt(key.name);
    // The range applies to a stored value only. With nothing stored the fallback is returned as
    // given, even if it lies outside the range.
    return v ? Within(key, *v, fallback) : fallback;
}
float Get(FloatKey key, float fallback) {
    const std::optional<float> v = Store().FindFloat(key.name);
    return v ? Within(key, *v, fallback) : fallback;
}

namespace {
// Clamps while still in 64 bits; narrowing to int first would already have lost the overflow.
int Saturate(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int AddSaturated(int a, int b) {
    // Widening one operand makes the whole sum 64-bit: 2147483647 + 1 becomes 2147483648 and is
    // then held at 2147483647.
    return Saturate(static_cast<int64_t>(a) + b);
}
int TimesSaturated(int a, int b) {
    // The product of any two ints fits in 64 bits, so it cannot overflow before Saturate sees it.
    return Saturate(static_cast<int64_t>(a) * b);
}
std::string Get(StringKey key, std::string_view fallback) {
    return Store().GetString(key.name, std::string(fallback));
}
void Set(IntKey key, int value) {
    // The key's range is not applied here: a Level of 0 is stored as 0 and reads back as 1.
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

namespace {

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text as a number, or nothing.
std::optional<double> NumberIn(std::string_view text) {
    text = Trimmed(text);
    // from_chars accepts a leading minus but no plus, so the plus is dropped by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Whole numbers are tried first, and the parse must use up the text: "5.5" stops at the point
    // and falls through to the real-number parse, as does an integer too long for long long.
    long long whole = 0;
    if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
        ec == std::errc() && end == text.data() + text.size())
        return static_cast<double>(whole);
    // A number out of a double's range still counts as a number, with whatever value ParseChars
    // left in d. Trailing characters, as in "5x", make the text no number.
    double d = 0;
    if (auto [end, ec] = engine::ParseChars(text.data(), text.data() + text.size(), d);
        (ec == std::errc() || ec == std::errc::result_out_of_range) &&
        end == text.data() + text.size())
        return d;
    return std::nullopt;
}

// The shortest text that reads back as the same float.
std::string FloatText(float f) {
    char buf[32];
    auto [end, ec] = engine::ShortestChars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::optional<int> AsInt(double d) {
    if (std::isnan(d)) return std::nullopt;
    // Both ends are handled before rounding, so the cast below always fits. lround takes halves
    // away from zero: 5.5 becomes 6 and -2.5 becomes -3.
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(d));
}

std::optional<float> AsFloat(double d) {
    if (std::isnan(d)) return std::nullopt;
    // Clamped before the cast, because converting a double beyond float's range is undefined;
    // 1e300 becomes the largest float.
    return static_cast<float>(std::clamp<double>(d, std::numeric_limits<float>::lowest(),
                                                 std::numeric_limits<float>::max()));
}

std::string Shown(const engine::PrefValue& v) {
    if (const int* i = std::get_if<int>(&v)) return "the integer " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return "the real number " + FloatText(*f);
    std::string text = std::get<std::string>(v);
    // Stored text can be any length, so the log shows at most its first 40 bytes.
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return "the text \"" + text + "\"";
}

// What a value of another type becomes under a key of `want`, when it is a number.
std::optional<engine::PrefValue> Converted(const engine::PrefValue& v, engine::PrefType want) {
    std::optional<double> number;
    if (const int* i = std::get_if<int>(&v)) number = *i;
    if (const float* f = std::get_if<float>(&v)) number = *f;
    if (const std::string* t = std::get_if<std::string>(&v)) number = NumberIn(*t);
    // Only text that NumberIn rejects leaves this empty, since an int or a float always supplies a
    // number.
    if (!number) return std::nullopt;
    switch (want) {
        case engine::PrefType::Int:
            if (auto i = AsInt(*number)) return *i;
            return std::nullopt;
        case engine::PrefType::Float:
            if (auto f = AsFloat(*number)) return *f;
            return std::nullopt;
        case engine::PrefType::String:
            // Works from the original value, not the double, so a float keeps its shortest text.
            // It relies on v not being a string, which the caller ensures by skipping values
            // already of the wanted type; std::get would throw otherwise.
            if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
            return FloatText(std::get<float>(v));
    }
    return std::nullopt;
}

template <class K>
constexpr engine::PrefType TypeOfKey() {
    if constexpr (std::is_same_v<K, IntKey>) return engine::PrefType::Int;
    if constexpr (std::is_same_v<K, FloatKey>) return engine::PrefType::Float;
    return engine::PrefType::String;
}

}  // namespace

void RepairStoredTypes() {
    engine::Preferences& store = Store();
    for (const AnyKey& any : kAllKeys) {
        std::visit(
            [&](const auto& key) {
                constexpr engine::PrefType want = TypeOfKey<std::decay_t<decltype(key)>>();
                const std::optional<engine::PrefValue> stored = store.FindValue(key.name);
                // Absent keys and values of the right type are left alone, so a second run does
                // not convert a repaired key again.
                if (!stored || engine::TypeOf(*stored) == want) return;
                const std::optional<engine::PrefValue> now = Converted(*stored, want);
                if (!now) {
                    engine::Log::Warn(
                        "Preferences: \"{}\" holds {}, not a number; it reads as the default",
                        key.name, Shown(*stored));
                    // The stored value stays in place; this covers a NaN under an int key as well
                    // as text that is no number.
                    return;
                }
                engine::Log::Warn("Preferences: \"{}\" held {}; stored as {}", key.name,
                                  Shown(*stored), Shown(*now));
                // Only the type is repaired, not the range: the text "-3" under Level is stored as
                // the integer -3, and Get then clamps it to 1.
                std::visit([&](const auto& x) { SetValue(store, key.name, x); }, *now);
            },
            any);
    }
}

// The names come from Keys, so a renamed key stays covered, but a new ad-unit key must be added
// here by hand. The returned view points at a string literal and never dangles.
std::optional<std::string_view> HiddenValueOf(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kHidden[] = {
        {Keys::Banner_High.name, "<banner_high network unit>"},
        {Keys::Banner_Med.name, "<banner_med network unit>"},
        {Keys::Banner_Low.name, "<banner_low network unit>"},
        {Keys::Inter_High.name, "<interstitial_high network unit>"},
        {Keys::Inter_Med.name, "<interstitial_med network unit>"},
        {Keys::Inter_Low.name, "<interstitial_low network unit>"},
        {Keys::Reward_High.name, "<rewarded_high network unit>"},
        {Keys::Reward_Med.name, "<rewarded_med network unit>"},
        {Keys::Reward_Low.name, "<rewarded_low network unit>"},
    };
    for (const auto& [name, shown] : kHidden)
        if (name == key) return shown;
    return std::nullopt;
}

UnlockList ParseUnlocks(std::string_view text) {
    UnlockList list{};
    for (size_t i = 0; i < list.size(); ++i) {
        // Item i is unlocked when it holds a digit other than 0; whatever digit that is, the
        // entry is i, so nothing downstream meets an item number outside 0 … 5.
        const char c = i < text.size() ? text[i] : '0';
        // "010900" gives {0, 1, 0, 3, 0, 0}. Entry 0 is 0 whatever its digit, so the list cannot
        // tell whether item 0 is unlocked.
        list[i] = (c >= '1' && c <= '9') ? static_cast<int>(i) : 0;
    }
    return list;
}

std::string FormatUnlocks(const UnlockList& list) {
    std::string out;
    // Each entry must be a single digit, or the later items shift to wrong places: {0, 1, 0, 3, 0,
    // 0} gives "010300".
    for (int v : list) out += std::to_string(v);
    return out;
}

UnlockList ReadUnlocks(StringKey key) {
    // A key never written reads as six zeros, the same as a list with nothing unlocked.
    return ParseUnlocks(Get(key, "000000"));
}
void WriteUnlocks(StringKey key, const UnlockList& list) {
    Set(key, FormatUnlocks(list));
}

}  // namespace sugarloop::Saved
