/*
 * Turns a JSON description of the simulated network into a checked NetworkScript, or throws a
 * ScriptError that names the source and the place in the document. Load reads the text and hands
 * it to Parse, which starts from the Friendly defaults and walks down through ReadFormat to the
 * readers of single loads and shows. Each object on the way is wrapped in an Obj, which refuses
 * unknown keys and builds the path used in complaints. The readers throw Bad at the first problem
 * and Parse adds the source to it, so a caller gets a complete script or an exception, not a
 * half-read one.
 */
#include "sdk/ads/network_script.hpp"

#include <spdlog/fmt/fmt.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sdk/common/json_error.hpp"
#include "sdk/common/read_file.hpp"

namespace sdk::ads {

namespace {

using nlohmann::json;

// No wait of the network lasts longer than a session can (a day of simulated time), and a
// hostile ending repeats an event a few times at most: bigger figures are an advert that never
// ends or millions of events.
constexpr double kLongestSeconds = 86400;
constexpr int kMostRepeats = 10;

// Carries a complaint up from the readers without the source, which they do not know. Parse turns
// it into a ScriptError, so it must not be thrown outside Parse's second try block.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One JSON object of the script, read field by field; every complaint names where it is.
class Obj {
  public:
    // `allowed` lists the keys this object may have in any variant; readers then refuse those that
    // do not fit the variant found. An empty `where` marks the root of the document.
    Obj(const json& j, std::string where, std::initializer_list<const char*> allowed)
        : j_(j), where_(std::move(where)) {
        std::string name = where_.empty() ? "the script" : where_;
        if (!j.is_object()) throw Bad(name + " must be an object");
        // A misspelt key is an error here; otherwise the default would silently stand in for the
        // value the script meant to set.
        for (auto& [k, v] : j.items()) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || k == a;
            if (!ok) throw Bad(name + ": unknown key \"" + k + "\"");
        }
    }
    bool has(const char* k) const { return j_.contains(k); }
    // Gives "rewarded.reward" for the key "reward" inside "rewarded", and plain "init_seconds" at
    // the root, with no leading dot.
    std::string at(const char* k) const { return where_.empty() ? k : where_ + "." + k; }
    // Call has() first: for a missing key the library throws its own exception, which is not a Bad
    // and so would pass Parse's handler without the source being added. The same holds for
    // number() and list().
    const json& raw(const char* k) const { return j_.at(k); }

    // A number of seconds, at least 0 (or above 0 when `positive`).
    std::optional<double> seconds(const char* k, bool positive = false) const {
        // An absent key gives nullopt and the caller picks the default; a key that is present but
        // wrong throws, so a default never hides a bad value. integer() and text() work the same
        // way.
        if (!has(k)) return std::nullopt;
        double v = number(k);
        if (v < 0 || (positive && v == 0))
            throw Bad(at(k) + (positive ? " must be above 0 seconds" : " must not be negative"));
        if (v > kLongestSeconds)
            throw Bad(fmt::format("{} must be at most {:g} seconds (a day), not {:g}", at(k),
                                  kLongestSeconds, v));
        return v;
    }
    double number(const char* k) const {
        const json& v = j_.at(k);
        if (!v.is_number()) throw Bad(at(k) + " must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d)) throw Bad(at(k) + " must be finite");
        return d;
    }
    std::optional<int> integer(const char* k) const {
        if (!has(k)) return std::nullopt;
        const json& v = j_.at(k);
        // The type test comes before the conversion and goes by how the number is written: 5
        // passes, while 5.0 is a floating-point value to the library and is refused.
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            throw Bad(at(k) + " must be a whole number");
        return static_cast<int>(v.get<int64_t>());
    }
    std::optional<std::string> text(const char* k) const {
        if (!has(k)) return std::nullopt;
        const json& v = j_.at(k);
        if (!v.is_string()) throw Bad(at(k) + " must be a text");
        return v.get<std::string>();
    }
    const json& list(const char* k) const {
        const json& v = j_.at(k);
        if (!v.is_array()) throw Bad(at(k) + " must be a list");
        return v;
    }

  private:
    // Only a reference, so the JSON value must outlive the Obj. Here they all point into the
    // `root` that Parse holds until reading is done.
    const json& j_;
    std::string where_;
};

// The path of a list element, counted from 0: the third load of rewarded is "rewarded.load[2]".
std::string Item(const std::string& list, size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

Impression ReadImpression(const json& j, const std::string& where) {
    Obj o(j, where, {"network", "revenue"});
    if (!o.has("network")) throw Bad(where + ".network is missing");
    if (!o.has("revenue")) throw Bad(where + ".revenue is missing");
    // Both keys were checked above, so the dereference has a value and number() finds its key. A
    // revenue of 0 is accepted.
    Impression imp{*o.text("network"), o.number("revenue")};
    if (imp.network.empty()) throw Bad(where + ".network must not be empty");
    if (imp.revenue < 0) throw Bad(where + ".revenue must not be negative");
    return imp;
}

// `view` is true for banner and MREC loads, the only ones that may carry a click, since they have
// no show entry to put it in.
LoadOutcome ReadLoad(const json& j, const std::string& where, bool view) {
    Obj o(j, where,
          {"fill_after", "fail", "after", "message", "network", "revenue", "clicked_after"});
    LoadOutcome out;
    bool fill = o.has("fill_after"), fail = o.has("fail");
    // Equal flags mean both keys or neither, so this one test refuses an entry that contradicts
    // itself as well as one that names no outcome.
    if (fill == fail) throw Bad(where + " needs exactly one of \"fill_after\" and \"fail\"");
    if (fill) {
        // Keys of the other outcome are refused, not ignored, so an entry cannot seem to set
        // something that has no effect.
        for (const char* k : {"after", "message"})
            if (o.has(k)) throw Bad(o.at(k) + " belongs to a failing load");
        out.after = *o.seconds("fill_after");
        out.network = o.text("network");
        if (out.network && out.network->empty()) throw Bad(o.at("network") + " must not be empty");
        if (o.has("revenue")) {
            out.revenue = o.number("revenue");
            if (*out.revenue < 0) throw Bad(o.at("revenue") + " must not be negative");
        }
        out.clickedAfter = o.seconds("clicked_after");
        if (out.clickedAfter && !view)
            throw Bad(o.at("clicked_after") +
                      " is for banner and mrec loads; a full-screen click belongs to its show");
    } else {
        for (const char* k : {"network", "revenue", "clicked_after"})
            if (o.has(k)) throw Bad(o.at(k) + " belongs to a filling load");
        out.fills = false;
        out.code = *o.integer("fail");
        // A failure without "after" arrives after 0 seconds, not after the 1 second that
        // LoadOutcome starts with.
        out.after = o.seconds("after").value_or(0);
        out.message = o.text("message").value_or("no fill");
    }
    return out;
}

// How a hostile network reports the end of a show: counts of reward and hidden events, their
// order, and a delay after the advert has left the screen.
void ReadEnding(const Obj& o, ShowOutcome& out, bool rewarded) {
    if (o.has("rewards") && !rewarded) throw Bad(o.at("rewards") + " is only for rewarded");
    auto repeats = [&](const char* k) -> std::optional<int> {
        auto n = o.integer(k);
        if (n && *n < 0) throw Bad(o.at(k) + " must not be negative");
        if (n && *n > kMostRepeats)
            throw Bad(fmt::format("{} must be at most {}, not {}", o.at(k), kMostRepeats, *n));
        return n;
    };
    // Left unset, `rewards` keeps its meaning of "decide by how the show ended"; an explicit 0 is
    // different and asks for no reward event even after a full watch. For `hidden` the default is
    // 1, and 0 asks for no hidden event.
    if (auto n = repeats("rewards")) out.rewards = *n;
    if (auto n = repeats("hidden")) out.hiddenEvents = *n;
    if (o.has("reward_after_hidden")) {
        if (!rewarded) throw Bad(o.at("reward_after_hidden") + " is only for rewarded");
        if (!o.raw("reward_after_hidden").is_boolean())
            throw Bad(o.at("reward_after_hidden") + " must be true or false");
        out.rewardAfterHidden = o.raw("reward_after_hidden").get<bool>();
    }
    out.late = o.seconds("late").value_or(0);
}

// `showSeconds` is the format's own duration, used when the entry gives none, so it must already
// have its final value when this is called.
ShowOutcome ReadShow(const json& j, const std::string& where, double showSeconds, bool rewarded) {
    Obj o(j, where,
          {"outcome", "duration", "after", "code", "message", "clicked_after", "rewards", "hidden",
           "reward_after_hidden", "late"});
    auto name = o.text("outcome");
    if (!name) throw Bad(where + ".outcome is missing");
    ShowOutcome out;
    // Settled before the outcome is looked at, because the limits on the click and on the early
    // close below are measured against it.
    out.duration = o.seconds("duration", true).value_or(showSeconds);
    auto only = [&](std::initializer_list<const char*> keys, const char* outcome) {
        for (const char* k : keys)
            if (o.has(k))
                throw Bad(o.at(k) + " does not belong to the outcome \"" + outcome + "\"");
    };
    if (*name == "watched" || *name == "clicked") {
        only({"after", "code", "message"}, name->c_str());
        out.kind = *name == "watched" ? ShowKind::Watched : ShowKind::Clicked;
        out.clickedAfter = o.seconds("clicked_after");
        // The default click goes through the check below as well: with a duration of 0.5 s, a
        // "clicked" entry is refused unless it gives a clicked_after of 0.5 or less.
        if (out.kind == ShowKind::Clicked && !out.clickedAfter) out.clickedAfter = 1.0;
        if (out.clickedAfter && *out.clickedAfter > out.duration)
            throw Bad(o.at("clicked_after") + " must not be longer than the advert's duration");
    } else if (*name == "closed_early") {
        only({"code", "message"}, "closed_early");
        out.kind = ShowKind::ClosedEarly;
        auto after = o.seconds("after", true);
        if (!after) throw Bad(where + ".after is missing (seconds from display to closing)");
        // The close must fall strictly inside the advert: with a duration of 5 s, 4.9 is accepted
        // and 5 is refused, as that would be a full watch. A click may coincide with the close.
        if (*after >= out.duration)
            throw Bad(fmt::format("{} must be shorter than the advert's duration ({:g} s)",
                                  o.at("after"), out.duration));
        out.closedAfter = *after;
        out.clickedAfter = o.seconds("clicked_after");
        if (out.clickedAfter && *out.clickedAfter > out.closedAfter)
            throw Bad(o.at("clicked_after") + " must not be later than the close");
    } else if (*name == "display_failed") {
        only({"duration", "after", "clicked_after", "rewards", "hidden", "reward_after_hidden",
              "late"},
             "display_failed");
        out.kind = ShowKind::DisplayFailed;
        out.code = o.integer("code").value_or(-1);
        out.message = o.text("message").value_or("display failed");
    } else {
        throw Bad(o.at("outcome") +
                  " must be one of \"watched\", \"closed_early\", "
                  "\"display_failed\", \"clicked\" (got \"" +
                  *name + "\")");
    }
    // An advert that failed to display has no ending to describe, and the keys for one were
    // already refused in its branch.
    if (out.kind != ShowKind::DisplayFailed) ReadEnding(o, out, rewarded);
    return out;
}

// Changes `f` in place: it comes in holding the defaults, and a key missing from the document
// leaves its field as it was.
void ReadFormat(const json& j, AdFormat format, FormatScript& f) {
    std::string where(FormatName(format));
    bool full = IsFullscreen(format);
    Obj o(j, where, {"fill_seconds", "show_seconds", "refresh_seconds", "reward", "load", "show"});
    auto refuse = [&](const char* k, const char* why) {
        if (o.has(k)) throw Bad(o.at(k) + " " + why);
    };
    // Full-screen formats have shows and views have a refresh interval, so each kind refuses the
    // keys of the other.
    if (!full) {
        refuse("show_seconds", "is only for interstitial, rewarded and app_open");
        refuse("show", "is only for interstitial, rewarded and app_open (a view has no shows)");
    } else {
        refuse("refresh_seconds", "is only for banner and mrec");
    }
    if (format != AdFormat::Rewarded) refuse("reward", "is only for rewarded");

    f.fillSeconds = o.seconds("fill_seconds").value_or(f.fillSeconds);
    // Must be read before the "show" list below, whose entries take this as their duration. The
    // order of keys in the document does not matter.
    f.showSeconds = o.seconds("show_seconds", true).value_or(f.showSeconds);
    f.refreshSeconds = o.seconds("refresh_seconds", true).value_or(f.refreshSeconds);
    if (o.has("reward")) {
        Obj r(o.raw("reward"), o.at("reward"), {"label", "amount"});
        f.reward.label = r.text("label").value_or(f.reward.label);
        f.reward.amount = r.integer("amount").value_or(f.reward.amount);
        if (f.reward.amount < 0) throw Bad(r.at("amount") + " must not be negative");
    }
    if (o.has("load")) {
        const json& list = o.list("load");
        for (size_t i = 0; i < list.size(); ++i)
            f.loads.push_back(ReadLoad(list[i], Item(o.at("load"), i), !full));
    }
    if (o.has("show")) {
        const json& list = o.list("show");
        // Created before the loop so that an empty list still counts as set: "show": [] covers no
        // show at all, while leaving the key out means that adverts are watched to the end.
        f.shows.emplace();
        for (size_t i = 0; i < list.size(); ++i)
            f.shows->push_back(ReadShow(list[i], Item(o.at("show"), i), f.showSeconds,
                                        format == AdFormat::Rewarded));
    }
}

}  // namespace

// Only the impressions need filling in; the timings, the empty load lists and the unset shows come
// from the member defaults.
NetworkScript NetworkScript::Friendly() {
    NetworkScript s;
    s.impressions = {
        {"Lattice Exchange", 0.0125}, {"AdMob Sandbox", 0.0087}, {"Orchard Bidding", 0.0031}};
    return s;
}

NetworkScript NetworkScript::Parse(std::string_view text, const std::string& source) {
    // The document only overrides, so "{}" gives the friendly behaviour under its own source name.
    NetworkScript s = Friendly();
    s.source = source;
    json root;
    // Syntax errors are the library's exceptions and are caught apart from the content errors
    // below, which are Bad.
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw ScriptError(source + ": not valid JSON (" + DescribeParseError(e) + ")");
    }
    try {
        Obj o(root, "",
              {"init_seconds", "impressions", "interstitial", "rewarded", "app_open", "banner",
               "mrec"});
        s.initSeconds = o.seconds("init_seconds").value_or(s.initSeconds);
        if (o.has("impressions")) {
            const json& list = o.list("impressions");
            if (list.empty()) throw Bad("impressions must not be empty");
            // A list in the document replaces the friendly one instead of extending it. The check
            // above keeps at least one entry for the rotation.
            s.impressions.clear();
            for (size_t i = 0; i < list.size(); ++i)
                s.impressions.push_back(ReadImpression(list[i], Item("impressions", i)));
        }
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen,
                           AdFormat::Banner, AdFormat::Mrec}) {
            // The section's key is whatever FormatName returns, so those names must match the
            // allowed list above; a section under another name would be refused as unknown.
            auto key = std::string(FormatName(f));
            if (o.has(key.c_str())) ReadFormat(o.raw(key.c_str()), f, s.format(f));
        }
    } catch (const Bad& e) {
        throw ScriptError(source + ": " + e.what());
    }
    return s;
}

NetworkScript NetworkScript::Load(const std::filesystem::path& file) {
    const FileText read = ReadWholeFile(file);
    // A file that cannot be read raises the same exception type as a bad script, so callers have
    // one kind of failure to handle.
    if (!read.text) throw ScriptError(file.string() + ": " + read.problem);
    return Parse(*read.text, file.string());
}

}  // namespace sdk::ads
