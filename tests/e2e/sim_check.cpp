// Runs sugarloop-sim and checks its JSON. One check per invocation:
//   sim_check SIM bot-level K                 the bot finishes level number K with donuts left
//   sim_check SIM bot-file FILE [--bonus]     the same for a level file (as a bonus level with
//   --bonus) sim_check SIM same ARGS...                two runs with the same arguments print the
//   same sim_check SIM gates FILE                  the every-gate fixture's prices and money
//   sim_check SIM trade FILE                  the thief, sell zone and customer fixture
//   sim_check SIM dodge FILE STEER            the same fixture steered by a file around the thief
//   sim_check SIM cycle                       three levels in a row through the game's level cycle
//   sim_check SIM fail-retry                  a knife ends the run, the retry replays the level
//   sim_check SIM back                        the back key's exit panel stops the run
//   sim_check SIM save DIR                    progress survives in a preference file between runs
//   sim_check SIM many-levels FILE            a level file for a million levels, and far on
//   sim_check SIM win-screen-stop DIR FILE   stopped on the win screen, the next start credits
//                                             the earnings once
//   sim_check SIM first-frame-taps DIR FILE  every win screen control pressed at the first
//                                             frame it can be pressed (--tap and a script's
//                                             press): never less than the plain earnings
//   sim_check SIM daily-prize-quit DIR       stopped while a claimed prize's cash flies, the
//                                             next start pays it once
//   sim_check SIM stored-limits DIR FILE     a store holding values at and past their limits
//                                             plays on from sound values
//   sim_check SIM bad-utf8 DIR                a stored text that is not UTF-8 prints as U+FFFD
//   sim_check SIM size-limit DIR              under a file-size limit the game plays on from
//                                             its progress and leaves the store as it was
//   sim_check SIM script FILE SCRIPT          a scripted run of the every-gate fixture: a refused
//                                             press and a snapshot after the top-juice gate
//   sim_check SIM keys FILE SCRIPT            steering by keys and a stick, the player options
//                                             switched by presses and F11
//   sim_check SIM record DIR                  the record of a fresh boot; --record changes nothing
//   sim_check SIM record-advert CONFIG KNIFE DIR
//                                             the record of a run revived by a rewarded advert:
//                                             every advert record and analytics row, in order,
//                                             never an ad-unit id; --record changes nothing
//   sim_check SIM player                      eight levels with the seeded player answering the
//                                             screens: prize, store, boosts, adverts
//   sim_check SIM fresh CONFIG MAGNET         boot 0 -> 1 -> 2, the SDK at 5 s, a magnet advert
//   sim_check SIM services-fail MAGNET        a failed dependency check: no gated event at all
//   sim_check SIM ads-off DOC                 a remote document switches adverts off by version
//   sim_check SIM rewarded-retries SCRIPT MAGNET
//                                             three failed rewarded loads, retried at 2, 4, 8 s
//   sim_check SIM admob SCRIPT DOC MAGNET     "AdMob" revenue is not reported when switched off
//   sim_check SIM analytics CONFIG KNIFE      every analytics row the built game sends, in order
//   sim_check SIM revive KNIFE GRANTED CLOSED CLOSED_ADS
//                                             a revive watched, and one closed early: retry
//   sim_check SIM bonus-offer LEVEL ACCEPT SKIP ADS
//                                             the bonus offer after four runs, taken and skipped
//   sim_check SIM store-shape DIR SCRIPT      unlocks with coins and an advert; the next run's
//   shape sim_check SIM daily-prize SCRIPT          claimed, doubled, missed for 49 h, brought
//   forward
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::cerr << "FAIL: " << what << '\n';
    }
}

template <class A, class B>
void ExpectEq(const A& actual, const B& expected, const std::string& what) {
    if (!(actual == expected)) {
        ++failures;
        std::cerr << "FAIL: " << what << ": got " << json(actual).dump() << ", expected "
                  << json(expected).dump() << '\n';
    }
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Run {
    std::string text;
    std::vector<json> levels;
    json final;
    std::vector<json> snapshots;
    std::string err;  // stderr, when asked for
    int status = 0;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Runs the simulator with a limit on the size of the files it writes (0 for none), keeping its
// stderr when asked, behind a command prefix such as a change of user.
Run Sim(const std::string& sim, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
        bool keepStderr = false, const std::string& runAs = "") {
    std::string cmd = runAs + Quote(sim);
    for (const auto& a : args) cmd += " " + Quote(a);
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("sim_check_err_" + std::to_string(getpid()));
    if (keepStderr) cmd += " 2>" + Quote(errFile.string());
    Run r;
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    if (fileSizeLimit > 0) {
        rlimit limited = before;
        limited.rlim_cur = fileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
            std::cerr << "cannot limit the file size\n";
            std::exit(2);
        }
    }
    FILE* p = popen(cmd.c_str(), "r");
    setrlimit(RLIMIT_FSIZE, &before);
    if (!p) {
        std::cerr << "cannot run " << cmd << '\n';
        std::exit(2);
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.text.append(buf, n);
    r.status = pclose(p);
    if (keepStderr) {
        r.err = ReadFile(errFile);
        std::filesystem::remove(errFile);
    }
    std::istringstream lines(r.text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        json j;
        try {
            j = json::parse(line);
        } catch (const std::exception& e) {
            std::cerr << "FAIL: not a JSON line: " << line.substr(0, 200) << '\n';
            std::exit(1);
        }
        if (j.value("type", "") == "level") r.levels.push_back(j);
        if (j.value("type", "") == "final") r.final = j;
        if (j.value("type", "") == "snapshot") r.snapshots.push_back(j);
    }
    Expect(r.status == 0, "the simulator exits with 0 (" + cmd + ")");
    Expect(r.final.is_object(), "the simulator prints a final object");
    return r;
}

// Runs one statement on an SQLite file.
void Sql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::cerr << "FAIL: " << sql << ": " << sqlite3_errmsg(db) << '\n';
        std::exit(1);
    }
    sqlite3_close(db);
}

// The stored value of one key, as text; "(absent)" when the key is not there.
std::string StoredValue(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string out = "(absent)";
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) !=
            SQLITE_OK) {
        std::cerr << "FAIL: cannot read " << file << ": " << sqlite3_errmsg(db) << '\n';
        std::exit(1);
    }
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Simulated time of the first record line of this kind for this preference key.
std::optional<double> PrefTime(const std::string& record, const std::string& kind,
                               const std::string& key) {
    for (const json& line : JsonLines(record))
        if (line.value("kind", "") == kind && line.value("key", "") == key)
            return line["t"].get<double>();
    return std::nullopt;
}

bool AnythingSetAside(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// `credited`: what the win screen credits when it is not the plain earnings (the watched
// multiply advert).
void ExpectFinishedWithDonuts(const json& level, const std::string& what,
                              std::optional<int> credited = std::nullopt) {
    ExpectEq(level["outcome"], "finish", what + ": outcome");
    Expect(level["donuts"]["left"].get<int>() > 0,
           what + ": donuts left on the chain at the finish");
    Expect(level["donuts"]["scored"].get<int>() > 0, what + ": donuts cashed in at the finish");
    Expect(level["money"]["after_finish"].get<int>() > level["money"]["before_finish"].get<int>(),
           what + ": the finish multiplies the run money");
    ExpectEq(level["finish"]["blocks"].size(), level["finish"]["scored"].size(),
             what + ": one block per donut");
    // Blocks count up from 10x in the order the donuts are cashed in.
    int m = 10;
    for (const json& b : level["finish"]["blocks"])
        ExpectEq(b, std::to_string(m++) + "x", what + ": block text");
    // The winnings reach the saved coins.
    ExpectEq(level["coins"]["after"].get<int>(),
             level["coins"]["before"].get<int>() +
                 credited.value_or(level["money"]["after_finish"].get<int>()),
             what + ": coins credited");
}

// Prices and multipliers of the donuts cashed in, and the money before and after.
void ExpectFinish(const json& level, int before, const std::vector<std::pair<int, int>>& scored,
                  int after) {
    ExpectEq(level["outcome"], "finish", "outcome");
    ExpectEq(level["money"]["before_finish"], before, "run money when the finish starts");
    ExpectEq(level["finish"]["scored"].size(), scored.size(), "donuts cashed in");
    for (size_t i = 0; i < scored.size() && i < level["finish"]["scored"].size(); ++i) {
        ExpectEq(level["finish"]["scored"][i]["price"], scored[i].first,
                 "price of cashed-in donut " + std::to_string(i));
        ExpectEq(level["finish"]["scored"][i]["multiplier"], scored[i].second,
                 "multiplier of cashed-in donut " + std::to_string(i));
    }
    ExpectEq(level["money"]["after_finish"], after, "run money after the finish");
}

// The advert build configuration: the ad-unit ids the events must name.
// The ad-unit id of each format as the summary shows it: by what it is ("<rewarded ad unit>"),
// one text a format, so a row naming another format's unit still differs.
json AdsConfig(const std::string& file) {
    std::ifstream in(file);
    json j = json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("ad_units")) {
        std::cerr << "cannot read the advert configuration " << file << '\n';
        std::exit(2);
    }
    json shown = json::object();
    for (const auto& [format, id] : j["ad_units"].items())
        shown[format] = "<" + format + " ad unit>";
    return shown;
}

// An analytics stream without its numbering and times.
std::vector<json> Stream(const Run& r, const std::string& name) {
    std::vector<json> out;
    for (json e : r.final["analytics"][name]) {
        e.erase("seq");
        e.erase("time");
        out.push_back(e);
    }
    return out;
}

json Ea(const std::string& event, std::vector<std::pair<std::string, json>> params) {
    json p = json::array();
    for (auto& [k, v] : params) p.push_back({{"name", k}, {"value", v}});
    return {{"event", event}, {"params", p}};
}

json Impression(const std::string& network, const std::string& unit, const std::string& format,
                double revenue) {
    return Ea("ad_impression", {{"ad_platform", "AppLovin"},
                                {"ad_source", network},
                                {"ad_unit_name", unit},
                                {"ad_format", format},
                                {"value", revenue},
                                {"currency", "USD"}});
}

json Design(const std::string& name, std::optional<double> value = std::nullopt) {
    json j = {{"kind", "design"}, {"name", name}};
    if (value) j["value"] = *value;
    return j;
}

json Progression(const std::string& status, const std::string& first,
                 std::optional<std::string> second = std::nullopt) {
    json j = {{"kind", "progression"}, {"status", status}, {"first", first}};
    if (second) j["second"] = *second;
    return j;
}

json AdEvent(const std::string& action, const std::string& type, const std::string& unit) {
    return {{"kind", "ad"},
            {"action", action},
            {"ad_type", type},
            {"sdk", "MaxAd"},
            {"placement", unit}};
}

json GaImpression(const std::string& network, const std::string& unit, const std::string& format,
                  double revenue) {
    return {{"kind", "impression"},
            {"network", network},
            {"revenue", revenue},
            {"ad_unit", unit},
            {"format", format}};
}

void ExpectStream(const std::vector<json>& got, const std::vector<json>& want,
                  const std::string& what) {
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        json g = i < got.size() ? got[i] : json("(missing)");
        json w = i < want.size() ? want[i] : json("(nothing more)");
        if (g != w) {
            ++failures;
            std::cerr << "FAIL: " << what << " row " << i + 1 << ": got " << g.dump()
                      << ", expected " << w.dump() << '\n';
        }
    }
}

// The advert records of one kind ("call" or "event") with that name and format.
std::vector<json> Adverts(const Run& r, const std::string& kind, const std::string& what,
                          const std::string& format = "") {
    std::vector<json> out;
    for (const json& a : r.final["adverts"])
        if (a.value(kind, "") == what && (format.empty() || a.value("format", "") == format))
            out.push_back(a);
    return out;
}

bool LogContains(const Run& r, const std::string& text) {
    for (const json& l : r.final["services_log"])
        if (l["text"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

// Event-analytics events sent whatever the gate: revenue of full-screen adverts.
bool Ungated(const json& e) {
    if (e["event"] != "ad_impression") return false;
    for (const json& p : e["params"])
        if (p["name"] == "ad_format")
            return p["value"] == "interstitial" || p["value"] == "rewarded" ||
                   p["value"] == "app_open";
    return false;
}

// The snapshot taken at that time (an empty object when there is none).
json SnapshotAt(const Run& r, double time) {
    for (const json& s : r.snapshots)
        if (std::abs(s.value("time", -1.0) - time) < 0.02) return s;
    ++failures;
    std::cerr << "FAIL: no snapshot at " << time << " s\n";
    return json::object();
}

bool PanelShown(const json& snapshot, const std::string& panel) {
    for (const json& p : snapshot.value("panels", json::array()))
        if (p["panel"] == panel) return true;
    return false;
}

// How many event-analytics rows of that event, with that first parameter value if given.
int EventCount(const Run& r, const std::string& event, const json& value = nullptr) {
    int n = 0;
    for (const json& e : r.final["analytics"]["event_analytics"])
        if (e["event"] == event && (value.is_null() || e["params"][0]["value"] == value)) ++n;
    return n;
}

json Pref(const json& snapshot, const std::string& key) {
    return snapshot.value("preferences", json::object()).value(key, json());
}

// The script's presses all went through.
void ExpectNoRefusal(const Run& r, const std::string& what) {
    const size_t at = r.err.find("press refused");
    Expect(at == std::string::npos,
           what + ": every press of the script lands: " +
               (at == std::string::npos ? "" : r.err.substr(at, r.err.find('\n', at) - at)));
}

// What the record says in place of each ad-unit id, network unit id and the SDK key.
std::vector<std::pair<std::string, std::string>> Secrets(const std::string& configFile) {
    std::ifstream in(configFile);
    const json j = json::parse(in, nullptr, false);
    std::vector<std::pair<std::string, std::string>> out = {{j["sdk_key"], "<redacted>"}};
    for (const auto& [format, id] : j["ad_units"].items())
        out.push_back({id, "<" + format + " ad unit>"});
    for (const auto& [unit, id] : j["network_units"].items())
        out.push_back({id, "<" + unit + " network unit>"});
    return out;
}

// A summary row as the record shows it: its ids replaced.
json Redact(json j, const std::vector<std::pair<std::string, std::string>>& secrets) {
    if (j.is_string()) {
        for (const auto& [id, instead] : secrets)
            if (j == id) return instead;
        return j;
    }
    if (j.is_structured())
        for (auto& v : j) v = Redact(v, secrets);
    return j;
}

// Index of the first record line at or after `from` with that kind and these fields.
size_t Find(const std::vector<json>& lines, size_t from, const std::string& kind,
            const json& fields) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i]["kind"] != kind) continue;
        bool all = true;
        for (const auto& [k, v] : fields.items()) all = all && lines[i].value(k, json()) == v;
        if (all) return i;
    }
    return lines.size();
}

// The lines of a record of one kind, in order.
std::vector<json> OfKind(const std::vector<json>& lines, const std::string& kind) {
    std::vector<json> out;
    for (const json& l : lines)
        if (l["kind"] == kind) out.push_back(l);
    return out;
}

// The saved coins after the line at `from`: the first "Coins" committed from there on.
std::optional<std::pair<int, uint64_t>> CoinsCommittedAfter(const std::vector<json>& lines,
                                                            uint64_t frame) {
    for (const json& l : lines)
        if (l["kind"] == "pref.set" && l["key"] == "Coins" && l["frame"].get<uint64_t>() >= frame)
            return std::make_pair(l["value"].get<int>(), l["frame"].get<uint64_t>());
    return std::nullopt;
}

// The win screen played by a press at a moment of the swing: the pointer's record at the press
// against what is credited and how many cash icons fly; the unlock bar's markers against the
// saved progress they stand for.
void CheckWinScreenRecord(const std::string& sim, const std::filesystem::path& dir,
                          const std::string& level) {
    const std::string script = (dir / "win.script").string();
    const std::string record = (dir / "win.jsonl").string();
    auto play = [&](const std::string& lines) {
        {
            std::ofstream out(script);
            out << "0 steer 0\n" << lines;
        }
        Sim(sim, {"--level", level, "--seed", "4", "--script", script, "--record", record});
        return JsonLines(ReadFile(record));
    };
    // When the pointer first shows, and the earnings of the run (the same run to the finish).
    const std::vector<json> probe = OfKind(play("12 quit\n"), "win.pointer");
    Run plain = Sim(sim, {"--level", level, "--seed", "4", "--tap", "CollectButton"});
    if (probe.empty() || plain.levels.empty()) {
        Expect(false, "the win screen's pointer is recorded");
        return;
    }
    const double shown = probe[0]["t"];
    const int earned = plain.levels[0]["money"]["after_finish"].get<int>();
    Expect(earned > 0, "the level earns something");
    Expect(probe[0].contains("zone") && !probe[0]["stopped"].get<bool>(),
           "the pointer swings when the screen opens");
    for (size_t i = 1; i < probe.size(); ++i)
        Expect(probe[i]["zone"] != probe[i - 1]["zone"] ||
                   probe[i]["preview"] != probe[i - 1]["preview"] ||
                   probe[i]["stopped"] != probe[i - 1]["stopped"],
               "a pointer line is written when its zone or multiplier changes, not every frame");

    struct Case {
        const char* button;
        double after;  // seconds into the swing
        int times;     // 0: the multiplier under the pointer
        int icons;     // 0: the multiplier under the pointer
    } cases[] = {
        {"MultiplierBar", 0.35, 0, -1}, {"MultiplierBar", 0.75, 0, -1},
        {"MultiplierBar", 1.15, 0, -1}, {"MultiplyButton", 0.55, 0, 0},
        {"MultiplyButton", 0.95, 0, 0}, {"CollectButton", 0.75, 1, 3},
    };
    std::set<int> multipliers;
    bool markersSeen = false;
    for (const Case& c : cases) {
        const std::string what = std::string(c.button) + " at " + std::to_string(c.after) + " s";
        std::ostringstream press;
        press << shown + c.after << " press " << c.button << "\n"
              << shown + c.after + 7 << " quit\n";
        const std::vector<json> lines = play(press.str());
        size_t at = Find(lines, 0, "press", {{"button", c.button}});
        if (at == lines.size()) {
            Expect(false, what + ": the press lands");
            continue;
        }
        // A press between frames goes into the next one: the pointer as it left it is written
        // at that frame's end.
        const uint64_t frame = lines[at]["frame"].get<uint64_t>() + 1;
        json stop;
        for (const json& l : OfKind(lines, "win.pointer"))
            if (l["frame"] == frame) stop = l;
        if (!stop.is_object() || !stop.value("stopped", false)) {
            Expect(false, what + ": the pointer's stop is recorded in the frame of the press");
            continue;
        }
        const int under = stop["multiplier"], previewed = stop["preview"];
        multipliers.insert(under);
        ExpectEq(previewed, under, what + ": the preview shows the zone the pointer stands in");
        const double x = stop["x"];
        ExpectEq(static_cast<int>(std::fabs(x - 450.0) / 130.0), stop["zone"].get<int>(),
                 what + ": the zone is the pointer's x");
        // Frozen until the screen closes.
        for (const json& l : OfKind(lines, "win.pointer"))
            if (l["frame"].get<uint64_t>() > frame && l.contains("zone"))
                Expect(l["zone"] == stop["zone"] && l["stopped"] == true,
                       what + ": the pointer stays where it stopped");
        const auto coins = CoinsCommittedAfter(lines, frame);
        if (!coins) {
            Expect(false, what + ": coins are credited");
            continue;
        }
        const int times = c.times ? c.times : previewed;
        ExpectEq(coins->first - 100, times * earned, what + ": credited");
        // The cash icons: they rise one by one to their number, and vanish together in the
        // frame the coins land.
        int most = 0, last = 0;
        uint64_t gone = 0;
        for (const json& l : OfKind(lines, "win.coins")) {
            if (!l.contains("count")) continue;
            const int n = l["count"];
            ExpectEq(l["positions"].size(), static_cast<size_t>(n),
                     what + ": a position for every icon");
            if (n > last) ExpectEq(n, last + 1, what + ": the icons come one at a time");
            if (n == 0 && last > 0) gone = l["frame"];
            most = std::max(most, n);
            last = n;
        }
        if (c.icons < 0) {
            ExpectEq(most, 0, what + ": a stop of the pointer flies no icons");
        } else {
            ExpectEq(most, c.icons ? c.icons : under, what + ": cash icons flying");
            ExpectEq(gone, coins->second, what + ": the icons land with the coins");
        }
        // The unlock bar's bonus window, where the rewarded advert is ready for it.
        std::optional<double> render;
        for (const json& l : lines) {
            if (l["kind"] == "pref.set" && l["key"] == "Render") render = l["value"].get<double>();
            if (l["kind"] != "unlock.markers" || !l.contains("start") ||
                !l["start"]["shown"].get<bool>())
                continue;
            markersSeen = true;
            Expect(render.has_value(), what + ": the progress is saved before the markers show");
            if (!render) break;
            const double p = 100.0 - *render * 100.0;
            const double start = l["start"]["y"], end = l["end"]["y"];
            Expect(std::fabs(start - (p * 6.6 - 330.0)) < 0.11,
                   what + ": the window's start stands at the progress (" + std::to_string(start) +
                       " for " + std::to_string(p) + "%)");
            Expect(std::fabs(end - start - 132.0) < 0.11, what + ": the window is 20 points high");
            Expect(l["end"]["shown"].get<bool>(), what + ": both markers show");
            break;
        }
    }
    Expect(multipliers.size() >= 2, "the presses stop the pointer in different zones");
    Expect(markersSeen, "the unlock bar's bonus window is recorded");
}

// A shield bought on the start screen of level 4 (the first tap also starts the run): its time
// left counts down from its start value in half seconds, and the shield ends when it reaches 0.
void CheckShieldRecord(const std::string& sim, const std::filesystem::path& dir) {
    const std::string record = (dir / "shield.jsonl").string();
    Sim(sim, {"--level-number", "4", "--seed", "1", "--tap", "Shield", "--max-seconds", "18",
              "--record", record});
    const std::vector<json> lines = JsonLines(ReadFile(record));
    std::vector<json> shield;
    for (const json& l : OfKind(lines, "shield"))
        if (l.contains("active")) shield.push_back(l);
    size_t on = 0;
    while (on < shield.size() && !shield[on]["active"].get<bool>()) ++on;
    if (on == shield.size()) {
        Expect(false, "the shield is recorded active");
        return;
    }
    // One boost bought: 10 s and 3 more.
    ExpectEq(shield[on]["left"].get<double>(), 13.0, "the shield starts with its time");
    size_t i = on + 1;
    for (; i < shield.size() && shield[i]["active"].get<bool>(); ++i) {
        ExpectEq(shield[i]["left"].get<double>(), shield[i - 1]["left"].get<double>() - 0.5,
                 "the time left goes down by half seconds");
        const double dt = shield[i]["t"].get<double>() - shield[i - 1]["t"].get<double>();
        Expect(std::fabs(dt - 0.5) < 0.02, "half a second apart (" + std::to_string(dt) + ")");
    }
    if (i == shield.size()) {
        Expect(false, "the shield ends");
        return;
    }
    ExpectEq(shield[i]["left"].get<double>(), 0.0, "the shield ends when its time is up");
    Expect(std::fabs(shield[i]["t"].get<double>() - shield[on]["t"].get<double>() - 13.0) < 0.05,
           "13 s after it started");
    ExpectEq(shield[i - 1]["left"].get<double>(), 0.5, "the last step before the end");
    bool iconGoes = false;
    for (const json& l : OfKind(lines, "ui.hidden"))
        iconGoes |= l["frame"] == shield[i]["frame"] && l.value("node", "").ends_with("ShieldImg");
    Expect(iconGoes, "the shield's icon goes in the frame the shield ends");
    // A snapshot in the middle shows the time left the record had last written.
    const double mid = shield[on]["t"].get<double>() + 3.3;
    double left = 0;
    for (size_t k = on; k < i && shield[k]["t"].get<double>() < mid; ++k) left = shield[k]["left"];
    Run r = Sim(sim, {"--level-number", "4", "--seed", "1", "--tap", "Shield", "--max-seconds",
                      "18", "--snapshot-at", std::to_string(mid)});
    const json snap = SnapshotAt(r, mid);
    ExpectEq(snap.value("screens", json::object()).value("shield", json()),
             json({{"active", true}, {"left", left}}), "the snapshot's shield");
}

// Every cut of the chain: the chain after it is the chain before it up to the index cut at, and
// a snapshot just after shows that chain.
void CheckCutRecord(const std::string& sim, const std::filesystem::path& dir,
                    const std::string& level) {
    const std::string record = (dir / "cut.jsonl").string();
    const std::vector<std::string> args = {"--level", level, "--steer", "straight", "--seed", "1"};
    std::vector<std::string> recorded = args;
    recorded.insert(recorded.end(), {"--record", record});
    Sim(sim, recorded);
    const std::vector<json> cuts = OfKind(JsonLines(ReadFile(record)), "chain.cut");
    Expect(!cuts.empty(), "the drop cuts the chain");
    for (const json& c : cuts) {
        const json& before = c["before"];
        const json& after = c["after"];
        const size_t index = c["index"];
        Expect(index < before.size(), "the cut is inside the chain");
        ExpectEq(after,
                 json(std::vector<json>(before.begin(),
                                        before.begin() + std::min(index, before.size()))),
                 "the chain after the cut is the chain before it up to the cut");
    }
    if (cuts.empty()) return;
    const double t = cuts[0]["t"];
    std::vector<std::string> snap = args;
    snap.insert(snap.end(), {"--snapshot-at", std::to_string(t + 0.02)});
    Run r = Sim(sim, snap);
    if (r.snapshots.empty()) {
        Expect(false, "a snapshot after the cut");
        return;
    }
    json chain = json::array();
    for (const json& seg : r.snapshots[0]["segments"])
        chain.push_back({{"name", seg["name"]}, {"value", seg["price"]}});
    ExpectEq(chain, cuts[0]["after"], "the snapshot after the cut shows the chain left");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: sim_check SIM MODE [ARGS...]\n";
        return 2;
    }
    const std::string sim = argv[1], mode = argv[2];
    std::vector<std::string> rest(argv + 3, argv + argc);

    if (mode == "bot-level" && rest.size() == 1) {
        const int k = std::stoi(rest[0]);
        Run r = Sim(sim, {"--level-number", rest[0], "--seed", "3", "--steer", "bot"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            ExpectEq(r.levels[0]["level_number"], k, "level number");
            ExpectEq(r.levels[0]["level_index"], k - 1, "level index");
            ExpectEq(r.levels[0]["bonus"], false, "a regular level");
            ExpectFinishedWithDonuts(r.levels[0], "level " + rest[0]);
        }
    } else if (mode == "bot-file" && !rest.empty()) {
        std::vector<std::string> args = {"--level", rest[0], "--seed", "3", "--steer", "bot"};
        const bool bonus = rest.size() > 1 && rest[1] == "--bonus";
        if (bonus) args.push_back("--bonus");
        Run r = Sim(sim, args);
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            ExpectEq(r.levels[0]["bonus"], bonus, "bonus level");
            ExpectFinishedWithDonuts(r.levels[0], rest[0]);
            if (bonus)
                ExpectEq(r.final["preferences"]["BonuslvlPlayed"], 1,
                         "bonus levels played are saved");
        }
    } else if (mode == "script" && rest.size() == 2) {
        Run r = Sim(sim, {"--level", rest[0], "--script", rest[1]}, 0, true);
        Expect(r.err.find(":3: press refused at 3.100 s: button \"Retry\" is hidden "
                          "(\"HUD/LevelFail\" is inactive)") != std::string::npos,
               "the press on the hidden Retry button is refused, naming it and why: " + r.err);
        ExpectEq(r.snapshots.size(), 1u, "snapshots");
        if (!r.snapshots.empty()) {
            const json& s = r.snapshots[0];
            // 4 s after the start press at 18-20 units a second: past the top-juice gate (z 75),
            // short of the cream gate (z 90).
            const float z = s["head"]["position"][2].get<float>();
            Expect(z > 75 && z < 90,
                   "the head is between the top-juice and cream gates: " + std::to_string(z));
            ExpectEq(s["segments"].size(), 2u, "segments");
            for (const json& seg : s["segments"]) {
                ExpectEq(seg["price"], 9, "price after bottom juice, fry and top juice");
                ExpectEq(seg["decorations"], std::vector<std::string>{"bottomJuice", "topJuice"},
                         "decorations");
                ExpectEq(seg["baked"], true, "fried");
            }
            ExpectEq(s["runMoney"], 21, "run money");
            ExpectEq(s["coins"], 100, "coins before the finish");
            ExpectEq(s["sharedState"]["IsPlayerMoving"], true, "the run is under way");
            Expect(s["preferences"].is_object() && !s["preferences"].empty(),
                   "the preference store is shown");
            bool hud = false;
            for (const json& p : s["panels"]) hud |= p["panel"] == "HUD/LevelMenu";
            Expect(hud, "the level menu panel is visible");
        }
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) ExpectEq(r.levels[0]["outcome"], "finish", "the script finishes");
    } else if (mode == "keys" && rest.size() == 2) {
        Run r = Sim(sim, {"--level", rest[0], "--script", rest[1]}, 0, true);
        ExpectEq(r.snapshots.size(), 5u, "snapshots");
        std::vector<float> x;
        for (const json& s : r.snapshots) x.push_back(s["head"]["position"][0].get<float>());
        if (x.size() == 5) {
            // 12 units a second with the axis full over; the track is 10 wide.
            ExpectEq(x[0], 5.f, "the right arrow held took the head to the right edge");
            Expect(std::fabs(x[1] - 2.f) < 0.25f,
                   "A held 0.25 s: 3 units left: " + std::to_string(x[1]));
            ExpectEq(x[2], -5.f, "the stick full left took the head to the left edge");
            Expect(std::fabs(x[3] - (-3.5f)) < 0.25f,
                   "the stick half right 0.25 s: 1.5 units right: " + std::to_string(x[3]));
            ExpectEq(x[4], x[3], "the stick at rest holds the head");
            const float z0 = r.snapshots[0]["head"]["position"][2].get<float>();
            Expect(z0 > 5, "the first key press started the run: " + std::to_string(z0));
            const json& first = r.snapshots[0]["preferences"];
            ExpectEq(first.value("ReducedMotion", -1), 1, "reduced motion saved by its switch");
            ExpectEq(first.value("LargeText", -1), 1, "large text saved by its switch");
            Expect(!first.contains("Fullscreen"), "fullscreen not yet switched");
            ExpectEq(r.snapshots[4]["preferences"].value("Fullscreen", -1), 1,
                     "F11 saved fullscreen");
        }
        Expect(r.err.find("refused") == std::string::npos, "no press refused: " + r.err);
    } else if (mode == "record" && rest.size() == 1) {
        std::filesystem::create_directories(rest[0]);
        const std::string file = (std::filesystem::path(rest[0]) / "boot.jsonl").string();
        const std::vector<std::string> args = {"--level-number", "1", "--seed", "2"};
        std::vector<std::string> recorded = args;
        recorded.insert(recorded.end(), {"--record", file});
        Run plain = Sim(sim, args), traced = Sim(sim, recorded);
        Expect(plain.text == traced.text, "the summary is the same with --record");
        std::vector<int> activated, requested;
        std::vector<double> bar;
        bool percent = false;
        uint64_t lastFrame = 0;
        for (const json& l : JsonLines(ReadFile(file))) {
            const std::string kind = l["kind"];
            Expect(l["frame"].get<uint64_t>() >= lastFrame, "lines in frame order");
            lastFrame = l["frame"];
            if (kind == "scene.activated") activated.push_back(l["index"]);
            if (kind == "scene.requested") requested.push_back(l["index"]);
            if (kind == "ui.slider" && l["node"] == "LoadingCanvas/ProgressBar")
                bar.push_back(l["value"]);
            if (kind == "ui.text" && l["node"] == "LoadingCanvas/Percent" && l["text"] == "50%")
                percent = true;
        }
        ExpectEq(activated, std::vector<int>{0, 1, 2}, "scenes activated");
        ExpectEq(requested, std::vector<int>{1, 2}, "scenes requested");
        Expect(bar.size() > 10 && bar.front() == 0, "the splash bar starts empty and moves");
        for (size_t i = 1; i < bar.size(); ++i) Expect(bar[i] >= bar[i - 1], "the bar only rises");
        Expect(percent, "the splash shows its percentage");
    } else if (mode == "record-advert" && rest.size() == 3) {
        // The late-knife fixture, straight ahead: the run dies on the knife and is revived
        // through a rewarded advert, then wins.
        std::filesystem::create_directories(rest[2]);
        const std::string file = (std::filesystem::path(rest[2]) / "revive.jsonl").string();
        const std::vector<std::string> args = {"--level", rest[1], "--bonus", "--steer", "straight",
                                               "--seed",  "1",     "--tap",   "Revive"};
        std::vector<std::string> toFile = args, toStdout = args;
        toFile.insert(toFile.end(), {"--record", file});
        toStdout.insert(toStdout.end(), {"--record", "-"});
        Run plain = Sim(sim, args), traced = Sim(sim, toFile), mixed = Sim(sim, toStdout);
        Expect(plain.text == traced.text, "the summary is the same with --record FILE");
        const std::string text = ReadFile(file);
        std::string summaries, recorded;
        for (const json& l : JsonLines(mixed.text))
            (l.contains("kind") ? recorded : summaries) += l.dump() + '\n';
        std::string plainLines;
        for (const json& l : JsonLines(plain.text)) plainLines += l.dump() + '\n';
        Expect(summaries == plainLines, "the summaries are the same with --record -");
        std::string fileLines;
        for (const json& l : JsonLines(text)) fileLines += l.dump() + '\n';
        Expect(recorded == fileLines, "--record - writes the same lines as --record FILE");

        const auto secrets = Secrets(rest[0]);
        for (const auto& [id, instead] : secrets)
            Expect(text.find(id) == std::string::npos, "the record never holds " + instead);
        ExpectEq(plain.levels.size(), 1u, "levels played");
        if (!plain.levels.empty()) ExpectEq(plain.levels[0]["outcome"], "finish", "revived, won");

        const std::vector<json> lines = JsonLines(text);
        std::vector<json> adverts, ea, ga;
        double lastT = 0;
        uint64_t lastFrame = 0;
        for (const json& l : lines) {
            Expect(l["frame"].get<uint64_t>() >= lastFrame && l["t"].get<double>() >= lastT,
                   "lines in time order: " + l.dump());
            lastFrame = l["frame"];
            lastT = l["t"];
            const std::string kind = l["kind"];
            if (kind.starts_with("advert.")) adverts.push_back(l);
            if (kind == "event_analytics") ea.push_back(l);
            if (kind == "game_analytics") ga.push_back(l);
        }

        // Every advert record of the summary, in its order, at the time it was kept or (an
        // event) in the first frame that delivered it.
        const json& want = plain.final["adverts"];
        ExpectEq(adverts.size(), want.size(), "advert lines, one per advert record");
        for (size_t i = 0; i < std::min(adverts.size(), want.size()); ++i) {
            json got = adverts[i], row = Redact(want[i], secrets);
            const double t = got["t"], time = row["time"];
            Expect(t >= time - 0.001 && t < time + 0.02, "advert line " + std::to_string(i) +
                                                             " at its time: " + got.dump() +
                                                             " for " + row.dump());
            const std::string kind = got["kind"];
            for (const char* k : {"t", "frame", "kind"}) got.erase(k);
            row.erase("time");
            if (row.contains("reward")) {
                row["amount"] = row["reward"]["amount"];
                row["reward"] = row["reward"]["label"];
            }
            const std::string rowKind = row.contains("request") ? "advert.request"
                                        : row.contains("call")  ? "advert.call"
                                                                : "advert.event";
            ExpectEq(kind, rowKind, "advert line " + std::to_string(i) + " kind");
            ExpectEq(got, row, "advert line " + std::to_string(i));
        }

        // Both analytics streams, row for row, with their numbers and times.
        auto sameStream = [&](const std::vector<json>& got, const std::string& name) {
            const json& rows = plain.final["analytics"][name];
            ExpectEq(got.size(), rows.size(), name + " lines, one per accepted event");
            for (size_t i = 0; i < std::min(got.size(), rows.size()); ++i) {
                json g = got[i], row = Redact(rows[i], secrets);
                const double t = g["t"], time = row["time"];
                Expect(std::abs(t - time) < 0.001, name + " line " + std::to_string(i) + " time");
                for (const char* k : {"t", "frame", "kind"}) g.erase(k);
                row.erase("time");
                if (row.contains("kind")) {
                    row["type"] = row["kind"];
                    row.erase("kind");
                }
                ExpectEq(g, row, name + " line " + std::to_string(i));
            }
        };
        sameStream(ea, "event_analytics");
        sameStream(ga, "game_analytics");

        // The revive, in the order it happened: the show the gate let through, the network's
        // events, the impression and the reward as both streams took them, and the close.
        const json rewarded = "rewarded";
        const size_t show = Find(lines, 0, "advert.call", {{"call", "show"}, {"format", rewarded}});
        const size_t request =
            Find(lines, 0, "advert.request", {{"request", "ShowRewardedAds"}, {"passed", true}});
        const size_t displayed =
            Find(lines, show, "advert.event", {{"event", "displayed"}, {"format", rewarded}});
        const size_t paid =
            Find(lines, displayed, "advert.event",
                 {{"event", "revenue_paid"}, {"format", rewarded}, {"network", "Orchard Bidding"}});
        const size_t eaImpression =
            Find(lines, paid, "event_analytics", {{"event", "ad_impression"}});
        const size_t gaImpression =
            Find(lines, paid, "game_analytics",
                 {{"type", "impression"}, {"ad_unit", "<rewarded ad unit>"}, {"format", rewarded}});
        const size_t reward =
            Find(lines, paid, "advert.event", {{"event", "reward_received"}, {"format", rewarded}});
        const size_t gaReward = Find(
            lines, reward, "game_analytics",
            {{"type", "ad"}, {"action", "reward_received"}, {"placement", "<rewarded ad unit>"}});
        const size_t revived = Find(lines, reward, "event_analytics", {{"event", "Level_Revive"}});
        const size_t hidden =
            Find(lines, reward, "advert.event", {{"event", "hidden"}, {"format", rewarded}});
        const std::vector<std::pair<const char*, size_t>> order = {
            {"show call", show},         {"gate request", request},
            {"displayed", displayed},    {"revenue paid", paid},
            {"reward received", reward}, {"game-analytics reward", gaReward},
            {"Level_Revive", revived},   {"hidden", hidden}};
        for (const auto& [what, at] : order)
            Expect(at < lines.size(), std::string("the record has the ") + what);
        if (show < lines.size() && request < lines.size()) {
            // The gate knows a rewarded request passed once the network took the show.
            ExpectEq(lines[request]["frame"], lines[show]["frame"],
                     "the gate request in the frame of the show");
            Expect(request == show + 1, "the gate request right after the show call");
        }
        for (size_t i = 2; i < order.size(); ++i)
            Expect(order[i - 1].second < order[i].second || order[i].second == lines.size(),
                   std::string(order[i - 1].first) + " before " + order[i].first);
        // Each stream takes the impression from the network's revenue event, before the reward.
        Expect(eaImpression > paid && eaImpression < reward && paid < lines.size(),
               "the event-analytics impression follows the revenue event");
        Expect(gaImpression > paid && gaImpression < reward && paid < lines.size(),
               "the game-analytics impression follows the revenue event");
        if (displayed < lines.size() && hidden < lines.size())
            Expect(lines[hidden]["t"].get<double>() > lines[displayed]["t"].get<double>(),
                   "the advert stays on screen a while");
        if (reward < lines.size()) {
            Expect(lines[reward].contains("reward") && lines[reward].contains("amount"),
                   "the reward's label and amount: " + lines[reward].dump());
        }
    } else if (mode == "human") {
        // A person reads a line per level and one at the end on stderr; --quiet drops them and
        // leaves stdout byte for byte; --pretty prints the same objects indented.
        const std::vector<std::string> args = {"--level-number", "2", "--seed", "1"};
        std::vector<std::string> quietArgs = args, prettyArgs = args;
        quietArgs.push_back("--quiet");
        prettyArgs.insert(prettyArgs.end(), {"--quiet", "--pretty"});
        const Run told = Sim(sim, args, 0, true), quiet = Sim(sim, quietArgs, 0, true);
        Expect(told.text == quiet.text, "--quiet leaves the JSON on stdout as it is");
        ExpectEq(told.levels.size(), size_t{1}, "one level played");
        const json& level = told.levels.at(0);
        const std::string line = "level 2 \"" + level["name"].get<std::string>() +
                                 "\": " + level["outcome"].get<std::string>() + ", coins " +
                                 std::to_string(level["coins"]["before"].get<int>()) + " → " +
                                 std::to_string(level["coins"]["after"].get<int>()) + ", run ";
        Expect(told.err.find(line) != std::string::npos,
               "stderr says \"" + line + "…\":\n" +
                   told.err.substr(told.err.size() > 600 ? told.err.size() - 600 : 0));
        Expect(told.err.find("1 level played in ") != std::string::npos,
               "stderr ends with the session's line");
        Expect(told.err.find("the saved progress was a throwaway store in memory") !=
                   std::string::npos,
               "stderr says that nothing was saved without --save");
        Expect(quiet.err.find("level 2 \"") == std::string::npos &&
                   quiet.err.find("level played") == std::string::npos,
               "--quiet prints no summary");
        // --summary-keep bounds these lines too (a soak plays thousands of levels).
        const Run kept = Sim(sim, {"--levels", "3", "--seed", "1", "--summary-keep", "1"}, 0, true);
        Expect(kept.err.find("(2 earlier levels not shown: --summary-keep)") != std::string::npos &&
                   kept.err.find("level 1 \"") == std::string::npos &&
                   kept.err.find("level 3 \"") != std::string::npos &&
                   kept.err.find("3 levels played in ") != std::string::npos,
               "--summary-keep 1 shows the last level's line and counts the others:\n" + kept.err);

        std::string cmd = Quote(sim);
        for (const auto& a : prettyArgs) cmd += " " + Quote(a);
        FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
        std::string pretty;
        char buf[65536];
        for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) pretty.append(buf, n);
        Expect(p && pclose(p) == 0, "the simulator exits with 0 with --pretty");
        std::vector<json> objects;
        std::istringstream in(pretty);
        while (in >> std::ws && in.peek() != EOF) {
            json j;
            in >> j;
            objects.push_back(std::move(j));
        }
        const std::vector<json> compact = JsonLines(told.text);
        Expect(objects == compact, "--pretty prints the same objects");
        Expect(pretty.find("\n  \"") != std::string::npos, "--pretty indents them");
    } else if (mode == "same") {
        Run a = Sim(sim, rest), b = Sim(sim, rest);
        Expect(!a.levels.empty(), "at least one level played");
        Expect(a.text == b.text, "the same arguments give the same output");
        if (a.text != b.text) std::cerr << "first:\n" << a.text << "\nsecond:\n" << b.text << '\n';
    } else if (mode == "gates" && rest.size() == 1) {
        Run r = Sim(sim, {"--level", rest[0], "--steer", "straight", "--seed", "5"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            const json& l = r.levels[0];
            // Worked out by hand from the price table: a donut is worth 1 + 2 visible children,
            // counted twice (made, then re-skinned at the level load) = 5. Run money 1, the
            // starting donut 5, the donut on the track 5, cash 2 = 13. Per donut: bottom juice
            // +1/+1, fry +1/+1, top juice +2/+2, cream +2/+2, strawberry +2 price/+1 money,
            // plate +1/+1, shape +1/+1: money 13 + 2 x 9 = 31. The shape gate's new donut is
            // worth 1 + 2 when made, then + 5 visible children (frame, plate, cream, juice,
            // strawberry) when it takes the old record = 8; it is baked but not filled.
            ExpectEq(l["chain"].size(), 2u, "chain length at the finish");
            for (const json& s : l["chain"]) {
                ExpectEq(s["price"], 8, "price after the shape gate");
                ExpectEq(s["baked"], true, "baked survives the shape gate");
                ExpectEq(s["filled"], false, "filled does not survive the shape gate");
                ExpectEq(s["decorations"],
                         std::vector<std::string>{"bottomJuice", "topJuice", "strawberry", "cream",
                                                  "plate"},
                         "decorations carried by the record");
            }
            ExpectEq(l["donuts"]["reshaped"], 2, "both donuts reshaped");
            ExpectEq(l["ending"], "face", "ending");
            // Face ending: front donut first, 8 x 10 + 8 x 11 = 168.
            ExpectFinish(l, 31, {{8, 10}, {8, 11}}, 199);
            ExpectEq(l["coins"]["after"], 100 + 199, "coins after the level");
        }
    } else if (mode == "longest-chain" && rest.size() == 1) {
        // The finish takes 0.1 s a donut: a chain of a thousand is still cashed in whole.
        Run r = Sim(sim, {"--level", rest[0], "--steer", "straight", "--seed", "1"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            const json& l = r.levels[0];
            ExpectEq(l["outcome"], "finish", "outcome");
            ExpectEq(l["chain"].size(), 997u, "chain length at the finish");
            // The face eats every donut. The cake takes the filled ones only, and the donuts still
            // behind the juice gate when the head crosses the line are filled on the way in.
            size_t filled = 0;
            for (const json& d : l["chain"]) filled += d["filled"].get<bool>() ? 1 : 0;
            if (l["ending"] == "face") {
                ExpectEq(l["finish"]["scored"].size(), l["chain"].size(), "every donut scored");
            } else {
                Expect(filled >= 100 && l["finish"]["scored"].size() >= filled,
                       "every filled donut scored");
            }
            Expect(l["coins"]["after"].get<long long>() > l["coins"]["before"].get<long long>(),
                   "the winnings are credited");
        }
    } else if (mode == "trade" && rest.size() == 1) {
        Run r = Sim(sim, {"--level", rest[0], "--steer", "straight", "--seed", "5"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            const json& l = r.levels[0];
            // Money 1 + starting donut 5 + three donuts 15 = 21; the thief takes one (-5) = 16;
            // the sell zone buys three (+5 each to the money and the coins) = 31, coins 115;
            // two donuts (+10) = 41, filled (+1 each) = 43; a third one (+5) = 48 goes to the
            // customer (+5) = 53. Cake: the two filled donuts of price 6 at 10x and 11x = 126.
            ExpectEq(l["donuts"]["stolen"], 1, "stolen");
            ExpectEq(l["donuts"]["sold"], 3, "sold");
            ExpectEq(l["donuts"]["passed"], 1, "passed to the customer");
            ExpectEq(l["donuts"]["collected"], 6, "collected during the run");
            ExpectEq(l["ending"], "cake", "ending");
            ExpectFinish(l, 53, {{6, 10}, {6, 11}}, 179);
            ExpectEq(l["coins"]["after"], 100 + 15 + 179,
                     "coins: the sales at once, the winnings at the end");
        }
    } else if (mode == "dodge" && rest.size() == 2) {
        Run r = Sim(sim, {"--level", rest[0], "--steer", rest[1], "--seed", "5"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            const json& l = r.levels[0];
            // As the straight run, but the thief misses: four donuts sold (+20 money and coins),
            // so 63 when the finish starts, and the same two filled donuts at 10x and 11x.
            ExpectEq(l["donuts"]["stolen"], 0, "stolen");
            ExpectEq(l["donuts"]["sold"], 4, "sold");
            ExpectEq(l["donuts"]["passed"], 1, "passed");
            ExpectFinish(l, 63, {{6, 10}, {6, 11}}, 189);
            ExpectEq(l["coins"]["after"], 100 + 20 + 189, "coins");
        }
    } else if (mode == "cycle") {
        Run r = Sim(sim, {"--levels", "3", "--seed", "11"});
        ExpectEq(r.levels.size(), 3u, "levels played");
        for (size_t i = 0; i < r.levels.size(); ++i) {
            const json& l = r.levels[i];
            ExpectEq(l["level_number"], static_cast<int>(i) + 1,
                     "level number " + std::to_string(i));
            ExpectEq(l["level_index"], static_cast<int>(i), "level index " + std::to_string(i));
            ExpectFinishedWithDonuts(l, "level " + std::to_string(i + 1));
            if (i > 0)
                ExpectEq(l["coins"]["before"], r.levels[i - 1]["coins"]["after"],
                         "coins carry over");
        }
        if (r.levels.size() == 3) {
            // Level index 2 has the green background.
            ExpectEq(r.levels[2]["background"], std::vector<double>{0.85, 1.0, 0.85, 1.0},
                     "background of index 2");
            ExpectEq(r.final["preferences"]["Level"], 4, "saved level number");
            ExpectEq(r.final["preferences"]["Coins"], r.levels[2]["coins"]["after"], "saved coins");
        }
        ExpectEq(r.final["levels_played"], 3, "levels played in the final object");
    } else if (mode == "fail-retry") {
        // Level 2 has a knife in the middle of the track.
        Run r = Sim(sim,
                    {"--level-number", "2", "--steer", "straight", "--levels", "2", "--seed", "2"});
        ExpectEq(r.levels.size(), 2u, "attempts");
        for (const json& l : r.levels) {
            ExpectEq(l["outcome"], "obstacle", "straight into the knife");
            ExpectEq(l["level_number"], 2, "the same level again");
            ExpectEq(l["money"]["after_finish"], nullptr, "no finish");
        }
        ExpectEq(r.final["preferences"]["Restart"], 1, "the failed level's index is saved");
        ExpectEq(r.final["preferences"]["Level"], 2, "the level number does not move on a fail");
    } else if (mode == "back") {
        // The bot would finish level 1 in about 19 s of running; the back key 4 s after the
        // program starts (about 2 s into the run) brings up the exit panel, which holds the head.
        Run r = Sim(sim, {"--seed", "3", "--back-at", "4", "--max-seconds", "15"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) {
            const json& l = r.levels[0];
            ExpectEq(l["outcome"], "timeout", "the run never reaches the finish");
            Expect(l["run_seconds"].get<double>() < 4.0,
                   "the head stops moving at the back press, not at --max-seconds");
            Expect(l["run_seconds"].get<double>() > 1.0, "the run moved before the back press");
            ExpectEq(l["money"]["after_finish"], nullptr, "no finish");
            ExpectEq(l["coins"]["after"], l["coins"]["before"], "no winnings credited");
        }
        Expect(!r.final["preferences"].contains("Level"), "the level number does not move on");
    } else if (mode == "save" && rest.size() == 1) {
        std::filesystem::remove_all(rest[0]);
        Run first = Sim(sim, {"--save", rest[0], "--seed", "4"});
        Run second = Sim(sim, {"--save", rest[0], "--seed", "4"});
        Expect(std::filesystem::exists(std::filesystem::path(rest[0]) / "prefs.sqlite3"),
               "the preference file exists");
        if (!first.levels.empty() && !second.levels.empty()) {
            ExpectEq(first.levels[0]["level_number"], 1, "first run plays level 1");
            ExpectEq(second.levels[0]["level_number"], 2, "second run goes on with level 2");
            ExpectEq(second.levels[0]["coins"]["before"], first.levels[0]["coins"]["after"],
                     "coins are kept");
        }
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "fresh" && rest.size() == 2) {
        const json units = AdsConfig(rest[0]);
        Run r = Sim(sim, {"--level", rest[1], "--steer", "straight", "--seed", "1"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        const json& scenes = r.final["scenes"];
        ExpectEq(scenes.size(), 3u, "scene loads");
        if (scenes.size() == 3) {
            for (int i = 0; i < 3; ++i) ExpectEq(scenes[i]["index"], i, "boot order");
            Expect(scenes[2]["time"].get<double>() - scenes[1]["time"].get<double>() >= 2.0,
                   "the splash bar takes at least 2 s");
        }
        std::vector<json> init = Adverts(r, "call", "initialize");
        ExpectEq(init.size(), 1u, "the ad SDK is started once");
        if (!init.empty()) {
            double t = init[0]["time"].get<double>();
            Expect(t >= 5.0 && t < 5.1,
                   "the ad SDK starts 5 s after boot (" + init[0].dump() + ")");
        }
        // The magnet pick-up waits for a rewarded advert, which is watched and pays.
        std::vector<json> shows = Adverts(r, "call", "show", "rewarded");
        ExpectEq(shows.size(), 1u, "one rewarded advert shown");
        ExpectEq(Adverts(r, "event", "reward_received", "rewarded").size(), 1u, "one reward");
        ExpectEq(Adverts(r, "event", "hidden", "rewarded").size(), 1u, "the advert closes");
        std::vector<json> ga = Stream(r, "game_analytics");
        ExpectEq(std::count(ga.begin(), ga.end(),
                            AdEvent("reward_received", "rewarded_video", units["rewarded"])),
                 1, "the reward reaches game analytics");
        if (!r.levels.empty()) {
            ExpectEq(r.levels[0]["outcome"], "finish", "the run goes on after the advert");
            Expect(r.levels[0]["donuts"]["collected"].get<int>() >= 8,
                   "the magnet pulls in the donuts beside the track");
        }
        ExpectEq(r.final["preferences"]["ShowMaxAds"], 1, "the remote document allows adverts");
    } else if (mode == "services-fail" && rest.size() == 1) {
        Run r = Sim(sim, {"--level", rest[0], "--steer", "straight", "--services", "fail"});
        ExpectEq(r.levels.size(), 1u, "levels played");
        if (!r.levels.empty()) ExpectEq(r.levels[0]["outcome"], "finish", "the game still plays");
        int ungated = 0;
        for (const json& e : r.final["analytics"]["event_analytics"]) {
            Expect(Ungated(e), "no gated event while the services are not loaded: " + e.dump());
            ungated += Ungated(e) ? 1 : 0;
        }
        Expect(ungated > 0, "the rewarded advert's revenue is reported all the same");
        Expect(LogContains(r, "unavailable_other"), "the failed status is logged");
        Expect(!LogContains(r, "Fetching data..."), "nothing is fetched");
        ExpectEq(r.final["preferences"].contains("ShowMaxAds"), false,
                 "the remote values are never stored");
        std::vector<json> ga = Stream(r, "game_analytics");
        ExpectEq(std::count(ga.begin(), ga.end(), Progression("start", "Level 1")), 1,
                 "game analytics is sent regardless");
    } else if (mode == "ads-off" && rest.size() == 1) {
        Run r = Sim(sim, {"--levels", "2", "--seed", "1", "--app-version", "9.9.9",
                          "--remote-config", rest[0]});
        ExpectEq(r.levels.size(), 2u, "levels played");
        ExpectEq(r.final["preferences"]["ShowMaxAds"], 0, "the version switch is stored");
        // The game asks (the level loads want a banner and an MREC); the gate lets nothing by,
        // and the network hears nothing.
        int requests = 0;
        for (const json& a : r.final["adverts"]) {
            Expect(a.contains("request"), "nothing reaches the network: " + a.dump());
            Expect(!a.value("passed", true), "no request passes the gate: " + a.dump());
            requests += a.contains("request") ? 1 : 0;
        }
        Expect(requests > 0, "the game still asks for adverts");
        for (const json& e : r.final["analytics"]["event_analytics"])
            Expect(e["event"] != "Max_ads" && e["event"] != "ad_impression",
                   "no advert event: " + e.dump());
    } else if (mode == "rewarded-retries" && rest.size() == 2) {
        Run r = Sim(sim,
                    {"--level", rest[1], "--levels", "2", "--steer", "straight", "--ads", rest[0]});
        std::vector<json> loads = Adverts(r, "call", "load", "rewarded");
        ExpectEq(Adverts(r, "event", "load_failed", "rewarded").size(), 3u, "three failed loads");
        Expect(loads.size() >= 4, "the loads go on after the failures");
        if (loads.size() >= 4) {
            // A delayed call runs in the first frame at or after its time.
            const double want[] = {2, 4, 8};
            for (int i = 0; i < 3; ++i) {
                double gap = loads[i + 1]["time"].get<double>() - loads[i]["time"].get<double>();
                Expect(gap >= want[i] - 1e-6 && gap < want[i] + 0.02,
                       "retry " + std::to_string(i + 1) + " after " + std::to_string(want[i]) +
                           " s (got " + std::to_string(gap) + ")");
            }
        }
        ExpectEq(Adverts(r, "event", "loaded", "rewarded").size(), 2u,
                 "the fourth load fills, and the one after the advert");
        ExpectEq(r.levels.size(), 2u, "levels played");
        if (r.levels.size() == 2) {
            // No advert was ready at the first magnet: it worked at once. At the second one
            // the advert had loaded.
            ExpectEq(r.levels[0]["outcome"], "finish", "first run");
            ExpectEq(r.levels[1]["outcome"], "finish", "second run");
            std::vector<json> shows = Adverts(r, "call", "show", "rewarded");
            ExpectEq(shows.size(), 1u, "one rewarded advert, in the second run");
        }
    } else if (mode == "admob" && rest.size() == 3) {
        // The script: every advert paid by "AdMob Sandbox" except the rewarded one, paid by
        // "Pier Network". Switched on (the default), every impression is reported; switched off,
        // only the Pier one.
        for (bool on : {true, false}) {
            std::vector<std::string> args = {"--level",  rest[2], "--steer",
                                             "straight", "--ads", rest[0]};
            if (!on) args.insert(args.end(), {"--remote-config", rest[1]});
            Run r = Sim(sim, args);
            std::vector<std::string> paid, reported;
            for (const json& a : Adverts(r, "event", "revenue_paid")) paid.push_back(a["network"]);
            for (const json& e : r.final["analytics"]["event_analytics"])
                if (e["event"] == "ad_impression") reported.push_back(e["params"][1]["value"]);
            const std::string what = on ? "switched on" : "switched off";
            Expect(std::count(paid.begin(), paid.end(), "AdMob Sandbox") > 0,
                   what + ": AdMob pays for some adverts");
            ExpectEq(std::count(paid.begin(), paid.end(), "Pier Network"), 1,
                     what + ": Pier pays for the rewarded advert");
            if (on)
                ExpectEq(reported, paid, what + ": every impression is reported");
            else
                ExpectEq(reported, std::vector<std::string>{"Pier Network"},
                         what + ": only the impression not paid by AdMob is reported");
            ExpectEq(r.final["preferences"]["MaxAdmob_Impression"], on ? 1 : 0,
                     what + ": the switch is stored");
        }
    } else if (mode == "analytics" && rest.size() == 2) {
        const json units = AdsConfig(rest[0]);
        const std::string banner = units["banner"], mrec = units["mrec"],
                          rewarded = units["rewarded"], interstitial = units["interstitial"];
        {
            // Level 4 from a fresh install: three boosts bought on the start screen (the speed
            // and score boosts for coins, the first magnet free), the exit panel opened and
            // answered "no" during the run, the level won (level 4: "Star_Player").
            Run r = Sim(sim, {"--level-number", "4", "--seed", "1", "--tap", "IncreaseSpeed",
                              "--tap", "IncreaseScore", "--tap", "MagnetButton", "--back-at", "5",
                              "--tap", "No@5.5"});
            ExpectEq(r.levels.size(), 1u, "levels played");
            const std::string score =
                "Score " + std::to_string(r.final["preferences"]["Coins"].get<int>());
            ExpectStream(
                Stream(r, "event_analytics"),
                {Ea("Splash_Screen", {{"Splash_View", "Viewed"}}),
                 Ea("Unlock_Speed", {{"Speed", "Unlocked"}}),
                 Ea("Unlock_Score", {{"Score", "Unlocked"}}),
                 Ea("Unlock_Magnet", {{"Magnet", "Unlocked"}}), Ea("Level_Start", {{"Level", 4}}),
                 Ea("Game_Exit", {{"Exit", "Not Exited"}}), Ea("Level_End", {{"Level", 4}}),
                 Ea("Max_ads", {{"Banner_Ad_Id", banner}}), Ea("Star_Player", {{"Level", 4}}),
                 // The win screen shows an interstitial.
                 Ea("Max_ads", {{"Interstitial_Ad_Id", interstitial}}),
                 Impression("Lattice Exchange", interstitial, "interstitial", 0.0125),
                 Impression("AdMob Sandbox", banner, "banner", 0.0087),
                 Ea("Max_ads", {{"Mrec_Ad_Id", mrec}})},
                "level 4, event analytics");
            ExpectStream(
                Stream(r, "game_analytics"),
                {Design("Unlock_Speed: Speed: Unlocked"), Design("Unlock_Score: Score: Unlocked"),
                 Design("Unlock_Magnet: Magnet: Unlocked"), Progression("start", "Level 4"),
                 Design("Game_Exit: Exit: Not Exited"), Design("Star_Player: Level", 4),
                 AdEvent("show", "interstitial", interstitial),
                 GaImpression("Lattice Exchange", interstitial, "interstitial", 0.0125),
                 GaImpression("AdMob Sandbox", banner, "banner", 0.0087),
                 // The interstitial covers the win screen: Collect is pressed once it closes.
                 Design("AdWatched: AdWatched: Interstitial"),
                 Progression("complete", "Level 4", score)},
                "level 4, game analytics");
        }
        {
            // A bonus level whose run dies on a knife and is revived through a rewarded advert.
            Run r = Sim(sim, {"--level", rest[1], "--bonus", "--steer", "straight", "--seed", "1",
                              "--tap", "Revive"});
            ExpectEq(r.levels.size(), 1u, "levels played");
            if (!r.levels.empty()) ExpectEq(r.levels[0]["outcome"], "finish", "revived and won");
            const std::string score =
                "Score " + std::to_string(r.final["preferences"]["Coins"].get<int>());
            ExpectStream(
                Stream(r, "event_analytics"),
                {Ea("Splash_Screen", {{"Splash_View", "Viewed"}}),
                 Ea("Bonus_Level", {{"Level_Count", 1}}), Ea("Bonus_Start", {{"Bonus_Level", 1}}),
                 Ea("Max_ads", {{"Rewarded_Ad_Id", rewarded}}),
                 Impression("Orchard Bidding", rewarded, "rewarded", 0.0031),
                 Ea("Level_Revive", {{"Level", 1}}), Ea("Level_End", {{"Level", 1}}),
                 Ea("Max_ads", {{"Banner_Ad_Id", banner}}),
                 Impression("AdMob Sandbox", banner, "banner", 0.0087),
                 Ea("Max_ads", {{"Mrec_Ad_Id", mrec}})},
                "bonus level with a revive, event analytics");
            ExpectStream(Stream(r, "game_analytics"),
                         {Design("Bonus_Level: LevelCount", 1),
                          Progression("start", "Bonus_Level 1"), Progression("fail", "Level 1"),
                          GaImpression("Orchard Bidding", rewarded, "rewarded", 0.0031),
                          AdEvent("reward_received", "rewarded_video", rewarded),
                          Design("Level_Revive:Level", 1), Design("MyAdEvent: AdWatched: Rewarded"),
                          AdEvent("show", "rewarded_video", rewarded),
                          GaImpression("AdMob Sandbox", banner, "banner", 0.0087),
                          Progression("complete", "Bonus_Level 1", score)},
                         "bonus level with a revive, game analytics");
        }
        {
            // The exit panel answered "yes": the game quits.
            Run r = Sim(sim, {"--seed", "3", "--back-at", "4", "--tap", "Yes@4.5"});
            ExpectStream(Stream(r, "event_analytics"),
                         {Ea("Splash_Screen", {{"Splash_View", "Viewed"}}),
                          Ea("Level_Start", {{"Level", 1}}), Ea("Game_Exit", {{"Exit", "Exited"}})},
                         "exit, event analytics");
            ExpectStream(Stream(r, "game_analytics"),
                         {Progression("start", "Level 1"), Design("Game_Exit: Exit: Exited")},
                         "exit, game analytics");
        }
    } else if (mode == "revive" && rest.size() == 4) {
        // The late knife, straight ahead. Run money 1 + the starting donut 5 + the donuts at
        // z 20 and 60 (5 each) = 16; the knife at z 170 cuts all three (-15) = 1 and opens the
        // fail panel at about 12.6 s.
        {
            // Revived: the advert is watched (5 s), the reward puts the head 4 units on and a
            // new starting donut on it (1 + 2 visible children, made once: 3), so 1 + 3 = 4 at
            // 20 s. The donut at z 220 (+5) = 9 at the end line; the face eats the front donut
            // first: 5 x 10 + 3 x 11 = 83, so the win screen shows 92 and collecting credits it:
            // 100 + 92 = 192 coins, "Level" 2, "Restart" deleted by the completion.
            Run r = Sim(sim, {"--level", rest[0], "--script", rest[1], "--seed", "1"}, 0, true);
            ExpectNoRefusal(r, "revived");
            const json running = SnapshotAt(r, 20);
            ExpectEq(running.value("runMoney", -1), 4, "revived: run money after the revive");
            ExpectEq(running.value("segments", json::array()).size(), 1u,
                     "revived: the new starting donut is the chain");
            ExpectEq(running.value("coins", -1), 100, "revived: nothing credited yet");
            const json after = SnapshotAt(r, 40);
            ExpectEq(after.value("coins", -1), 192, "revived: coins after the win screen");
            ExpectEq(Pref(after, "Level"), 2, "revived: the next level is saved");
            ExpectEq(Pref(after, "Restart"), nullptr, "revived: the completion deletes Restart");
            Expect(PanelShown(after, "HUD/Swipe"), "revived: level 2 waits on the start screen");
            ExpectEq(EventCount(r, "Level_Revive", 1), 1, "revived: Level_Revive once");
            ExpectEq(Adverts(r, "event", "reward_received", "rewarded").size(), 1u,
                     "revived: one reward");
        }
        {
            // Closed after 2 s: no reward, no revive; the hidden event fails the level again,
            // which brings the fail panel back (two progression fails), and Retry goes through
            // the restart scene to level 1 with the coins untouched. The revive offer runs its
            // 5 s again (the rewarded advert reloads), then the game-over view comes with an
            // interstitial (19.65 s, 5 s) over Retry: the waiting press lands when it closes, at
            // about 24.65 s, and level 1 is back 2 s later; the plain press at 22 s is refused.
            Run r =
                Sim(sim, {"--level", rest[0], "--script", rest[2], "--ads", rest[3], "--seed", "1"},
                    0, true);
            const std::string refused =
                ":8: press refused at 22.000 s: a full-screen advert covers the screen";
            const size_t at = r.err.find("press refused");
            Expect(at != std::string::npos && r.err.find(refused) != std::string::npos &&
                       r.err.find("press refused", at + 1) == std::string::npos,
                   "closed early: the one press refused is the plain one under the interstitial: " +
                       r.err);
            const json back = SnapshotAt(r, 16);
            Expect(PanelShown(back, "HUD/LevelFail"), "closed early: the fail panel is back");
            ExpectEq(back.value("coins", -1), 100, "closed early: coins");
            ExpectEq(Pref(back, "Restart"), 0, "closed early: the failed level's index is saved");
            const json again = SnapshotAt(r, 28);
            Expect(PanelShown(again, "HUD/Swipe"),
                   "closed early: level 1 waits on the start screen");
            ExpectEq(again.value("coins", -1), 100, "closed early: coins after the retry");
            ExpectEq(Pref(again, "Level"), nullptr, "closed early: the level number does not move");
            ExpectEq(EventCount(r, "Level_Revive"), 0, "closed early: no Level_Revive");
            ExpectEq(Adverts(r, "event", "reward_received", "rewarded").size(), 0u,
                     "closed early: no reward");
            std::vector<json> ga = Stream(r, "game_analytics");
            ExpectEq(std::count(ga.begin(), ga.end(), Progression("fail", "Level 1")), 2,
                     "closed early: the knife and the closed advert each fail the level");
            std::vector<int> scenes;
            for (const json& sc : r.final["scenes"]) scenes.push_back(sc["index"]);
            ExpectEq(scenes, std::vector<int>{0, 1, 2, 3, 2}, "closed early: Retry reloads");
            const std::vector<json> closed = Adverts(r, "event", "hidden", "interstitial");
            if (scenes.size() > 3 && !closed.empty())
                Expect(r.final["scenes"][3]["time"].get<double>() >=
                           closed.front()["time"].get<double>(),
                       "closed early: Retry lands only once the interstitial has closed");
            else
                Expect(false, "closed early: the interstitial closes and Retry reloads");
        }
    } else if (mode == "bonus-offer" && rest.size() == 4) {
        // Each short run: money 1 + the starting donut 5 + the donut 5 = 11; the face eats both
        // at 10x and 11x: 50 + 55 = 105, so 116 a level and 100 + 4 x 116 = 564 coins after four.
        // The bonus cadence counts run starts from 1: after the fourth it is 5, and the level
        // load that follows shows the offer.
        for (bool accept : {true, false}) {
            const std::string what = accept ? "accepted" : "skipped";
            Run r = Sim(sim,
                        {"--level", rest[0], "--levels", "6", "--script", rest[accept ? 1 : 2],
                         "--ads", rest[3], "--seed", "1"},
                        0, true);
            ExpectNoRefusal(r, what);  // the offer's button was there to press
            const json s = SnapshotAt(r, accept ? 52.1 : 47.1);
            ExpectEq(s.value("coins", -1), 564, what + ": coins after four levels");
            ExpectEq(Pref(s, "Level"), 5, what + ": level 5 is next");
            Expect(!PanelShown(s, "HUD/BonusPlay"), what + ": the offer is gone");
            Expect(PanelShown(s, "HUD/Swipe"), what + ": a level waits on the start screen");
            ExpectEq(Pref(s, "BonuslvlPlayed"), accept ? json(1) : json(),
                     what + ": bonus levels played");
            ExpectEq(EventCount(r, "Bonus_Level", 1), accept ? 1 : 0, what + ": Bonus_Level");
            ExpectEq(Adverts(r, "call", "show", "rewarded").size(), accept ? 1u : 0u,
                     what + ": rewarded adverts shown");
        }
    } else if (mode == "store-shape" && rest.size() == 2) {
        // A store from a short first run, then given 1600 coins and level 3 (the store button
        // shows from level 3).
        std::filesystem::remove_all(rest[0]);
        Sim(sim, {"--save", rest[0], "--max-seconds", "1", "--seed", "1"});
        const std::string store = (std::filesystem::path(rest[0]) / "prefs.sqlite3").string();
        Sql(store,
            "INSERT OR REPLACE INTO prefs VALUES('Coins', 1600);"
            "INSERT OR REPLACE INTO prefs VALUES('Level', 3)");
        Run r = Sim(sim, {"--save", rest[0], "--script", rest[1], "--seed", "1"}, 0, true);
        ExpectNoRefusal(r, "store");
        const json s = SnapshotAt(r, 16.5);
        // Tier 1 costs 1500: 1600 - 1500 = 100. The paid unlock moves the tier to 2 and the
        // advert one to 3.
        ExpectEq(s.value("coins", -1), 100, "coins after the paid unlock");
        ExpectEq(Pref(s, "ShapePrice"), 3, "one tier for each unlock");
        const std::string shapes =
            Pref(s, "Shapes").is_string() ? Pref(s, "Shapes").get<std::string>() : "";
        int unlocked = 0;
        for (size_t k = 1; k < shapes.size(); ++k)
            unlocked += shapes[k] == static_cast<char>('0' + k);
        ExpectEq(shapes.size(), 6u, "the shapes list is saved: " + shapes);
        ExpectEq(unlocked, 2, "two shapes unlocked: " + shapes);
        // The advert's item was used last: it is selected, the chain's shape is its variant
        // (item k is variant k - 1) and the run's donuts are made from that template.
        const int item =
            Pref(s, "SelectedShape").is_number() ? Pref(s, "SelectedShape").get<int>() : -1;
        Expect(item >= 1 && item <= 5 && shapes[static_cast<size_t>(item)] == '0' + item,
               "an unlocked shape is selected");
        ExpectEq(Pref(s, "Shape"), item - 1, "the chain's shape is the selected item's variant");
        static const char* kTemplates[] = {"Dounut_Heart", "Dounut_Star", "Dounut_Octa",
                                           "Dounut_Square", "Dounut_Ring"};
        const json segments = s.value("segments", json::array());
        Expect(!segments.empty(), "the run has collected donuts");
        if (item >= 1 && item <= 5)
            for (const json& seg : segments)
                ExpectEq(seg["name"], kTemplates[item - 1], "the donuts of the next run");
        ExpectEq(Pref(s, "CanShowTutorial"), 0, "using an unlocked item ends the store tutorial");
        ExpectEq(EventCount(r, "Shape_Unlock", "WithCash"), 1, "one unlock with coins");
        ExpectEq(EventCount(r, "Shape_Unlock", "WithAd"), 1, "one unlock with an advert");
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "covered-press" && rest.size() == 1) {
        // A screen over the start screen takes every press and drag meant for what is under it.
        Run r = Sim(sim, {"--script", rest[0], "--seed", "1"}, 0, true);
        for (const char* button : {"SettingButton"})
            Expect(r.err.find(std::string("press refused at 2.700 s: button \"") + button +
                              "\" is covered by \"HUD/DailyReward/DailyRewardPanel\"") !=
                       std::string::npos,
                   std::string("the press on ") + button +
                       " under the daily prize is refused: " + r.err);
        const json under = SnapshotAt(r, 4), after = SnapshotAt(r, 6);
        ExpectEq(under["head"]["moving"], false, "a drag on the daily prize starts no run");
        ExpectEq(under["head"]["position"][0].get<float>(), 0.f, "nor moves the head");
        ExpectEq(after["head"]["moving"], true, "the same drag on the start screen starts it");
        Expect(r.err.find("CloseWindow") == std::string::npos, "the close button was pressed");
    } else if (mode == "daily-prize" && rest.size() == 1) {
        // Prize list 100, 150, 200, 300, ...; the box pays the entry at the last claim's day.
        // The device clock starts at 2024-01-15T09:00:00Z and runs with the simulation.
        Run r = Sim(sim, {"--script", rest[0], "--seed", "1"}, 0, true);
        ExpectNoRefusal(r, "daily prize");
        struct Step {
            double at;
            int coins, day, last, offset;
            const char* time;  // "LastRewardTime" to the second
            const char* what;
        } steps[] = {
            // First run: due at once, day 1, entry 0: 100 + 100 = 200.
            {6.5, 200, 1, 1, 0, "2024-01-15T09:00:03", "claimed"},
            // 24 h later: entry 1 doubled by the advert, claimed 5 s after the press:
            // 200 + 2 x 150 = 500.
            {19, 500, 2, 2, 0, "2024-01-16T09:00:14", "doubled"},
            // 49 h on the prize has been due for more than a day: the counter restarts, the box
            // pays entry 2 (the last claim's day): 500 + 200 = 700, and day 1 is saved.
            {24.5, 700, 1, 1, 0, "2024-01-18T10:00:21", "missed for 49 hours"},
            // Not due (24 h to go); the get-now advert moves the clock a day on for good: the
            // claim pays entry 1, 700 + 150 = 850, and is dated a day ahead.
            {40, 850, 2, 2, 24, "2024-01-19T10:00:32", "brought forward"},
        };
        for (const Step& k : steps) {
            const json s = SnapshotAt(r, k.at);
            ExpectEq(s.value("coins", -1), k.coins, std::string(k.what) + ": coins");
            ExpectEq(Pref(s, "RewardDay"), k.day, std::string(k.what) + ": RewardDay");
            ExpectEq(Pref(s, "LastReward"), k.last, std::string(k.what) + ": LastReward");
            ExpectEq(Pref(s, "DebugTime"), k.offset, std::string(k.what) + ": DebugTime");
            const std::string time = Pref(s, "LastRewardTime").is_string()
                                         ? Pref(s, "LastRewardTime").get<std::string>()
                                         : "";
            Expect(time.rfind(k.time, 0) == 0 && time.ends_with("+00:00"),
                   std::string(k.what) + ": LastRewardTime " + time);
        }
        ExpectEq(EventCount(r, "Daily_Prize", "Prize"), 4, "every claim reports the prize");
        ExpectEq(EventCount(r, "Daily_Prize", "Double_Prize"), 1, "the doubled claim once");
        ExpectEq(Adverts(r, "call", "show", "rewarded").size(), 2u,
                 "the double and get-now adverts");
    } else if (mode == "player-long" && rest.size() == 2) {
        const int count = std::stoi(rest[0]), first = std::stoi(rest[1]);
        Run r = Sim(sim, {"--levels", rest[0], "--level-number", rest[1], "--seed", "3",
                          "--screens", "player", "--memory"});
        ExpectEq(r.levels.size(), static_cast<size_t>(count), "levels played");
        int storeUnlocks = 0, reloads = 0;
        for (size_t i = 0; i < r.levels.size(); ++i) {
            const json& l = r.levels[i];
            const int number = first + static_cast<int>(i);
            const std::string what = "level " + std::to_string(number);
            ExpectEq(l["level_number"], number, what + ": level number");
            ExpectEq(l["outcome"], "finish", what + ": finished");
            const int before = l["coins"]["before"], after = l["coins"]["after"];
            Expect(before >= 0 && after >= 0, what + ": coins never fall below 0");
            // The run's sales and the win screen are all that move the coins during a level,
            // and the win screen pays at least the run money.
            ExpectEq(after - before, l["screens"]["win_credited"].get<int>(),
                     what + ": the win screen credits what the coins gained");
            Expect(l["screens"]["win_credited"].get<int>() >= l["money"]["after_finish"].get<int>(),
                   what + ": the win screen pays at least the run money");
            if (i > 0 && l["screens"]["start"].empty())
                ExpectEq(before, r.levels[i - 1]["coins"]["after"].get<int>(),
                         what + ": coins carry over");
            // The cash button is pressed only while it can pay; an advert unlock pays even when
            // the store was closed under the advert.
            for (const json& a : l["screens"]["start"])
                storeUnlocks += a == "store_cash" || a == "store_advert";
            // Past the catalog's 23 in-place levels and after a bonus level the game goes
            // through the restart scene.
            reloads += number > 23 || l["bonus"].get<bool>();
        }
        const json& prefs = r.final["preferences"];
        if (!r.levels.empty())
            ExpectEq(prefs["Coins"], r.levels.back()["coins"]["after"], "saved coins");
        ExpectEq(prefs["Level"], first + count, "saved level number");
        Expect(!prefs.contains("Restart"), "a completed level deletes Restart");
        const double render = prefs.value("Render", 1.0);
        Expect(render > 0 && render <= 1, "the unlock bar is within 0 ... 100 %");
        int unlocked = 0;
        for (const char* key : {"Shapes", "Hands"}) {
            const std::string list = prefs.value(key, std::string("000000"));
            ExpectEq(list.size(), 6u, std::string(key) + " holds six digits");
            for (size_t k = 0; k < list.size(); ++k) {
                Expect(list[k] == '0' || list[k] == static_cast<char>('0' + k),
                       std::string(key) + ": item " + std::to_string(k) + " is 0 or itself");
                unlocked += k > 0 && list[k] != '0';
            }
        }
        // Every store unlock raises the tier by one from 1, up to 12; the unlock screen's claims
        // unlock more without raising it.
        ExpectEq(prefs.value("ShapePrice", 1), std::min(1 + storeUnlocks, 12), "price tier");
        Expect(unlocked >= storeUnlocks, "every store unlock is saved");
        for (auto [selected, key] :
             {std::pair{"SelectedShape", "Shape"}, {"SelectedHand", "Hand"}}) {
            const int item = prefs.value(selected, 0);
            ExpectEq(prefs.value(key, 5), item == 0 ? 5 : item - 1,
                     std::string(key) + " is the selected item's variant");
        }
        const int day = prefs.value("RewardDay", 0);
        Expect(day >= 1 && day <= 8, "prize days claimed: " + std::to_string(day));
        int restartScenes = 0;
        for (const json& sc : r.final["scenes"]) restartScenes += sc["index"] == 3;
        ExpectEq(restartScenes, reloads, "levels that go through the restart scene");
    } else if (mode == "many-levels" && rest.size() == 1) {
        // The scene is built with a bounded number of copies, not a million.
        Run r = Sim(sim, {"--level", rest[0], "--levels", "1000000", "--steer", "straight",
                          "--max-seconds", "1", "--seed", "5"});
        ExpectEq(r.levels.size(), 1u, "levels played before the timeout");
        // Far beyond the copies the game's replay rule picks one, and it holds the file too.
        Run far = Sim(sim, {"--level", rest[0], "--level-number", "5000", "--levels", "2",
                            "--steer", "straight", "--max-seconds", "1", "--seed", "5"});
        ExpectEq(far.levels.size(), 1u, "levels played far on");
        if (!r.levels.empty() && !far.levels.empty()) {
            ExpectEq(r.levels[0]["level_number"], 1, "level number");
            ExpectEq(far.levels[0]["level_number"], 5000, "level number far on");
            ExpectEq(far.levels[0]["name"], r.levels[0]["name"], "the same file far on");
            ExpectEq(far.levels[0]["outcome"], "timeout", "played far on");
        }
    } else if (mode == "win-screen-stop" && rest.size() == 2) {
        const std::filesystem::path dir = rest[0];
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string record = (dir / "win.record").string();
        const std::string script = (dir / "quit.script").string();
        const std::string save = (dir / "save").string();
        const std::string store = save + "/prefs.sqlite3";
        // Where the win screen opens and where it credits the earnings, in a run kept in memory.
        Run probe = Sim(sim, {"--level", rest[1], "--seed", "4", "--record", record});
        const std::string rec = ReadFile(record);
        const std::optional<double> opened = PrefTime(rec, "pref.set", "PendingEarnings");
        const std::optional<double> credited = PrefTime(rec, "pref.delete", "PendingEarnings");
        Expect(opened && credited && *credited > *opened + 0.5,
               "the win screen keeps the earnings pending until it credits them");
        if (!opened || !credited || probe.levels.empty()) {
            std::filesystem::remove_all(dir);
            return 1;
        }
        const int earned = probe.levels[0]["money"]["after_finish"].get<int>();
        Expect(earned > 0, "the level earns something");
        {
            std::ofstream out(script);
            out << (*opened + *credited) / 2 << " quit\n";
        }
        // Stopped on the win screen: the new level number and the earnings are stored together,
        // the coins not yet.
        Sim(sim, {"--level", rest[1], "--seed", "4", "--save", save, "--script", script, "--steer",
                  "bot"});
        ExpectEq(StoredValue(store, "Level"), "2", "Level stored");
        ExpectEq(StoredValue(store, "PendingEarnings"), std::to_string(earned), "earnings pending");
        ExpectEq(StoredValue(store, "Coins"), "100", "no coins credited yet");
        // The next start credits them plain, once, and plays on.
        Run second = Sim(sim, {"--level", rest[1], "--seed", "4", "--save", save});
        Run third = Sim(sim, {"--level", rest[1], "--seed", "4", "--save", save});
        if (!second.levels.empty() && !third.levels.empty()) {
            ExpectEq(second.levels[0]["level_number"], 2, "the next start plays level 2");
            ExpectEq(second.levels[0]["coins"]["before"], 100 + earned,
                     "the pending earnings are credited at the start");
            ExpectEq(third.levels[0]["coins"]["before"], second.levels[0]["coins"]["after"],
                     "and not a second time");
        }
        ExpectEq(StoredValue(store, "PendingEarnings"), "(absent)", "nothing is left pending");
        std::filesystem::remove_all(dir);
    } else if (mode.starts_with("record-") && !rest.empty()) {
        // The screens' moving parts in the record: record-win-screen LEVEL, record-shield,
        // record-cut LEVEL.
        const std::filesystem::path dir = rest[0];
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (mode == "record-win-screen" && rest.size() == 2)
            CheckWinScreenRecord(sim, dir, rest[1]);
        else if (mode == "record-shield" && rest.size() == 1)
            CheckShieldRecord(sim, dir);
        else if (mode == "record-cut" && rest.size() == 2)
            CheckCutRecord(sim, dir, rest[1]);
        else
            Expect(false, "a known record check: " + mode);
        std::filesystem::remove_all(dir);
    } else if (mode == "first-frame-taps" && rest.size() == 2) {
        const std::filesystem::path dir = rest[0];
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string script = (dir / "stop.script").string();
        {
            std::ofstream out(script);
            out << "0 steer 0\n0 press MultiplierBar when-visible\n";
        }
        // The pointer starts in a 2x zone; the rewarded advert is ready by the win.
        struct Case {
            std::vector<std::string> args;
            int times;  // the earnings credited, times
            const char* what;
        } cases[] = {
            {{"--tap", "MultiplyButton"}, 2, "the multiply advert"},
            {{"--tap", "MultiplierBar"}, 2, "a stop of the pointer"},
            {{"--script", script}, 2, "a scripted stop of the pointer"},
            {{"--tap", "CollectButton"}, 1, "the plain collect"},
            {{"--tap", "WatchAdButton"}, 1, "an advert for nothing, then the plain collect"},
        };
        for (const Case& c : cases) {
            std::vector<std::string> args = {"--level", rest[1], "--seed", "4"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            Run r = Sim(sim, args);
            if (r.levels.empty()) continue;
            const json& l = r.levels[0];
            const int earned = l["money"]["after_finish"].get<int>();
            const int credited = l["screens"]["win_credited"].get<int>();
            Expect(earned > 0, std::string(c.what) + ": the level earns something");
            ExpectEq(credited, c.times * earned, std::string(c.what) + ": credited");
            ExpectEq(l["coins"]["after"].get<int>() - l["coins"]["before"].get<int>(), credited,
                     std::string(c.what) + ": the coins gained");
        }
        std::filesystem::remove_all(dir);
    } else if (mode == "daily-prize-quit" && rest.size() == 1) {
        const std::filesystem::path dir = rest[0];
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string script = (dir / "quit.script").string();
        const std::string save = (dir / "save").string();
        const std::string store = save + "/prefs.sqlite3";
        {
            // The claim at about 3.6 s; its cash lands 2.6 s later, after the quit.
            std::ofstream out(script);
            out << "2.5 press DailyRewardButton\n+0.5 press Claim when-visible\n+1.5 quit\n";
        }
        Run first = Sim(sim, {"--script", script, "--save", save, "--seed", "1"}, 0, true);
        ExpectNoRefusal(first, "daily prize quit");
        ExpectEq(StoredValue(store, "RewardDay"), "1", "the day is spent");
        ExpectEq(StoredValue(store, "PendingPrize"), "100", "day 1's prize is owed with it");
        ExpectEq(StoredValue(store, "Coins"), "100", "not credited yet");
        Run second = Sim(sim, {"--save", save, "--seed", "1", "--levels", "1"});
        Run third = Sim(sim, {"--save", save, "--seed", "1", "--levels", "1"});
        if (!second.levels.empty() && !third.levels.empty()) {
            ExpectEq(second.levels[0]["coins"]["before"], 200, "the next start pays the prize");
            ExpectEq(third.levels[0]["coins"]["before"], second.levels[0]["coins"]["after"],
                     "and not a second time");
        }
        ExpectEq(StoredValue(store, "PendingPrize"), "(absent)", "nothing is left owed");
        ExpectEq(StoredValue(store, "RewardDay"), "1", "the day stays claimed");
        std::filesystem::remove_all(dir);
    } else if (mode == "stored-limits" && rest.size() == 2) {
        struct Case {
            const char* sql;
            int level, coinsBefore, storedLevelAfter;
        } cases[] = {
            {"INSERT OR REPLACE INTO prefs VALUES('Level', 0), ('Coins', -500)", 1, -500, 2},
            {"INSERT OR REPLACE INTO prefs VALUES('Level', -2147483648), ('Coins', 'lots')", 1, 100,
             2},
            // Numbers of another storage type or beyond 32 bits are read as numbers.
            {"INSERT OR REPLACE INTO prefs VALUES('Level', 5.0), ('Coins', '250')", 5, 250, 6},
            {"INSERT OR REPLACE INTO prefs VALUES('Level', '4'), ('Coins', 4294967296)", 4,
             2147483647, 5},
            {"INSERT OR REPLACE INTO prefs VALUES('Level', 2147483647), ('Coins', 2147483000),"
             "('BonuslvlPlayed', 2147483647), ('Restart', 999), ('Shape', 77), ('Hand', -3),"
             "('ShapePrice', -8), ('SpeedPrice', 0), ('RewardDay', 99), ('DebugTime', 2147483647)",
             2147483647, 2147483000, 2147483647},
        };
        for (const Case& c : cases) {
            std::filesystem::remove_all(rest[0]);
            Sim(sim, {"--level", rest[1], "--save", rest[0], "--seed", "4", "--max-seconds", "1"});
            const std::string store = (std::filesystem::path(rest[0]) / "prefs.sqlite3").string();
            Sql(store, c.sql);
            Run r = Sim(sim, {"--level", rest[1], "--save", rest[0], "--seed", "4"}, 0, true);
            const std::string what = std::string(c.sql).substr(38, 40);
            Expect(r.err.find("no level at index") == std::string::npos,
                   what + ": a level is set up");
            if (r.levels.empty()) continue;
            ExpectEq(r.levels[0]["level_number"], c.level, what + ": level played");
            ExpectEq(r.levels[0]["outcome"], "finish", what + ": the level is won");
            ExpectEq(r.levels[0]["coins"]["before"], c.coinsBefore, what + ": coins at the start");
            const long long after =
                std::min<long long>(static_cast<long long>(c.coinsBefore) +
                                        r.levels[0]["money"]["after_finish"].get<long long>(),
                                    2147483647LL);
            ExpectEq(r.levels[0]["coins"]["after"], after,
                     what + ": coins credited, at most INT_MAX");
            ExpectEq(StoredValue(store, "Level"), std::to_string(c.storedLevelAfter),
                     what + ": the next level number, held at the top");
        }
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "read-only-store" && rest.size() == 2) {
        // A store that can be read but not written: the game plays from it and says it is not
        // saving. Root writes whatever the permission bits say, so as root the simulator runs as
        // nobody; the bits then stop it as they stop a player.
        namespace fs = std::filesystem;
        const fs::path dir = rest[0], store = dir / "prefs.sqlite3";
        auto unlock = [&] {
            std::error_code ec;
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::permissions(store, fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove_all(dir, ec);
        };
        unlock();
        Sim(sim, {"--level", rest[1], "--save", dir.string(), "--seed", "4"});
        const std::string level = StoredValue(store.string(), "Level"),
                          coins = StoredValue(store.string(), "Coins");
        ExpectEq(level, "2", "the first run is saved");
        fs::remove_all(dir / "analytics");
        fs::permissions(store, fs::perms(0444));
        fs::permissions(dir, fs::perms(0555));
        const std::string runAs =
            geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups -- " : "";
        Run r =
            Sim(sim, {"--level", rest[1], "--save", dir.string(), "--seed", "4"}, 0, true, runAs);
        if (!r.levels.empty()) {
            ExpectEq(r.levels[0]["level_number"], 2, "the saved level is played");
            ExpectEq(r.levels[0]["coins"]["before"], std::stoi(coins), "with the saved coins");
        }
        const json saving = r.final.value("saving", json::object());
        ExpectEq(saving.value("state", ""), "NotSaving", "the game says it is not saving");
        const std::string reason = saving.value("reason", "");
        Expect(reason.find("cannot be written") != std::string::npos &&
                   reason.find("No such file") == std::string::npos,
               "and why: " + reason);
        Expect(r.err.find("progress is not being saved") != std::string::npos,
               "the log says so too");
        ExpectEq(StoredValue(store.string(), "Level"), level, "the store is as it was");
        Expect(!AnythingSetAside(dir), "nothing is set aside as damaged");
        unlock();
    } else if (mode == "unit-ids" && rest.size() == 3) {
        // The ad-network unit ids the store keeps are shown by what they are wherever a person
        // reads the game's output, also ids the remote configuration brought.
        const std::filesystem::path dir = rest[2];
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string record = (dir / "record.jsonl").string(),
                          result = (dir / "result.json").string();
        Run r = Sim(sim, {"--remote-config", rest[1], "--max-seconds", "4", "--record", record,
                          "--result", result, "--snapshot-at", "3"});
        std::vector<std::string> ids = {"other-pub/2000000001", "other-pub/2000000009"};
        for (const auto& [id, instead] : Secrets(rest[0]))
            if (instead.ends_with("network unit>")) ids.push_back(id);
        ExpectEq(ids.size(), 11u, "the ids looked for");
        const std::string outputs[] = {r.text, ReadFile(record), ReadFile(result)};
        for (const std::string& id : ids)
            for (const std::string& text : outputs)
                Expect(text.find(id) == std::string::npos, id + " is not shown");
        const json prefs = r.final.value("preferences", json::object());
        ExpectEq(prefs.value("Banner_High", ""), "<banner_high network unit>", "in the summary");
        ExpectEq(prefs.value("Inter_Med", ""), "<interstitial_med network unit>", "every one");
        if (!r.snapshots.empty())
            ExpectEq(r.snapshots[0]["preferences"].value("Reward_Low", ""),
                     "<rewarded_low network unit>", "in a snapshot");
        ExpectEq(prefs.value("Note_title", ""), "Sugarloop", "other texts show as they are");
        // A level with adverts: the analytics events and advert records of the summary carry
        // the ad-unit ids, shown by what they are as in the record.
        const Run played = Sim(sim, {"--level-number", "4", "--seed", "1", "--screens", "player"});
        for (const auto& [id, instead] : Secrets(rest[0]))
            Expect(played.text.find(id) == std::string::npos, id + " is not in the summary");
        const json& analytics = played.final.at("analytics");
        Expect(analytics.dump().find("\"<rewarded ad unit>\"") != std::string::npos &&
                   played.final.at("adverts").size() > 0,
               "the summary shows the rewarded adverts' unit as what it is");
        std::filesystem::remove_all(dir);
    } else if (mode == "bonus-count" && rest.size() == 1) {
        // More bonus levels stored than levels played: the levels that follow in place each
        // get a slot of their own and reach their finish.
        std::filesystem::remove_all(rest[0]);
        Sim(sim, {"--save", rest[0], "--seed", "4", "--max-seconds", "1"});
        const std::string store = (std::filesystem::path(rest[0]) / "prefs.sqlite3").string();
        Sql(store, "INSERT OR REPLACE INTO prefs VALUES('Level', 3), ('BonuslvlPlayed', 10)");
        Run r = Sim(sim, {"--save", rest[0], "--seed", "4", "--levels", "2"});
        ExpectEq(r.levels.size(), 2u, "levels played");
        for (size_t i = 0; i < r.levels.size(); ++i) {
            const std::string what = "level " + std::to_string(3 + i);
            ExpectEq(r.levels[i]["level_number"], static_cast<int>(3 + i), what + ": number");
            ExpectEq(r.levels[i]["level_index"], static_cast<int>(i), what + ": slot");
            ExpectEq(r.levels[i]["outcome"], "finish", what + ": reaches its finish");
        }
        ExpectEq(StoredValue(store, "BonuslvlPlayed"), "2", "the count is held at the bound");
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "bad-utf8" && rest.size() == 1) {
        std::filesystem::remove_all(rest[0]);
        Sim(sim, {"--save", rest[0], "--seed", "4"});
        const std::string store = (std::filesystem::path(rest[0]) / "prefs.sqlite3").string();
        Sql(store,
            "INSERT OR REPLACE INTO prefs VALUES('PlayerName', CAST(X'4E61C328FF6D65' AS TEXT));"
            "INSERT OR REPLACE INTO prefs VALUES(CAST(X'4BFE' AS TEXT), 1)");
        Run r = Sim(sim, {"--save", rest[0], "--seed", "4"});
        if (!r.levels.empty()) ExpectEq(r.levels[0]["level_number"], 2, "progress is read");
        const json prefs =
            r.final.is_object() ? r.final.value("preferences", json::object()) : json::object();
        const std::string name = prefs.value("PlayerName", "");
        Expect(name.rfind("Na\xEF\xBF\xBD", 0) == 0 && name.ends_with("me"),
               "the bad bytes of the name print as U+FFFD: " + name);
        Expect(prefs.contains("K\xEF\xBF\xBD"), "so do those of a key");
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "size-limit" && rest.size() == 1) {
        std::filesystem::remove_all(rest[0]);
        Sim(sim, {"--save", rest[0], "--seed", "4"});
        // Far below what SQLite needs for its journal and index: no write goes through. Killed
        // by SIGXFSZ, the run would not exit with 0.
        Run limited = Sim(sim, {"--save", rest[0], "--seed", "4", "--levels", "2"}, 4096);
        if (!limited.levels.empty())
            ExpectEq(limited.levels[0]["level_number"], 2, "the limited run reads the progress");
        ExpectEq(limited.levels.size(), 2u, "the limited run plays on");
        ExpectEq(limited.final["saving"]["state"], "NotSaving", "and says it is not saving");
        Run after = Sim(sim, {"--save", rest[0], "--seed", "4"});
        if (!after.levels.empty())
            ExpectEq(after.levels[0]["level_number"], 2, "the store is as it was");
        Expect(!after.final.contains("saving"), "saving works again without the limit");
        Expect(!AnythingSetAside(rest[0]), "nothing is set aside as damaged");
        std::filesystem::remove_all(rest[0]);
    } else if (mode == "player") {
        Run r = Sim(sim, {"--levels", "8", "--seed", "1", "--screens", "player"});
        ExpectEq(r.levels.size(), 8u, "levels played");
        int unlocks = 0, claims = 0, claimsBroughtForward = 0, multipliedWins = 0;
        for (size_t i = 0; i < r.levels.size(); ++i) {
            const json& l = r.levels[i];
            const std::string what = "level " + std::to_string(i + 1);
            ExpectEq(l["level_number"], static_cast<int>(i) + 1, what + ": level number");
            const json& screens = l["screens"];
            ExpectFinishedWithDonuts(l, what,
                                     screens["win_credited"].is_number()
                                         ? std::optional<int>(screens["win_credited"].get<int>())
                                         : std::nullopt);
            // Whatever the player did on the start screen happened before the run: the win
            // screen alone moves the coins from there. Collect credits the plain earnings; the
            // multiply advert, watched to its end, credits them times the zone under the
            // pointer (2 to 5).
            const long long plain = l["money"]["after_finish"].get<long long>();
            const long long credited =
                screens["win_credited"].is_number() ? screens["win_credited"].get<long long>() : -1;
            if (screens["win"] == "multiply") {
                ++multipliedWins;
                Expect(plain > 0 && credited % plain == 0 && credited / plain >= 2 &&
                           credited / plain <= 5,
                       what + ": the watched multiply advert pays 2 to 5 times the earnings: " +
                           std::to_string(credited) + " for " + std::to_string(plain));
            } else {
                ExpectEq(screens["win"], "collect", what + ": the win screen is answered");
                ExpectEq(credited, plain, what + ": collect credits the plain earnings");
            }
            // A bar that reaches the end opens the claim, and leaving or claiming starts it
            // again: no level is left with the bar full.
            Expect(screens["unlock_percent"].is_number() && screens["unlock_percent"] < 100,
                   what + ": the unlock bar is not left full: " + screens["unlock_percent"].dump());
            const json& start = screens["start"];
            for (size_t k = 0; k < start.size(); ++k) {
                unlocks += start[k] == "use" || start[k] == "later";
                const bool claim = start[k] == "prize" || start[k] == "prize_double";
                claims += claim;
                // The get-now advert makes the next prize due at once: the box opens and the
                // player claims again the same day.
                claimsBroughtForward += claim && k > 0 && start[k - 1] == "prize_now";
            }
            if (i > 0 && screens["start"].empty())
                ExpectEq(l["coins"]["before"], r.levels[i - 1]["coins"]["after"],
                         what + ": coins carry over");
        }
        if (!r.levels.empty()) {
            ExpectEq(r.levels[0]["coins"]["before"], 200,
                     "the first day's prize of 100 is claimed");
            ExpectEq(claims - claimsBroughtForward, 1,
                     "one prize a day, besides those the get-now advert brings forward");
        }
        Expect(multipliedWins > 0, "the player watches the multiply advert to its end");
        const json& prefs = r.final["preferences"];
        ExpectEq(prefs["RewardDay"], claims, "prize days claimed");
        auto unlocked = [&](const char* key) {
            int n = 0;
            const std::string list = prefs.value(key, std::string("000000"));
            for (size_t k = 1; k < list.size(); ++k) n += list[k] == static_cast<char>('0' + k);
            return n;
        };
        Expect(unlocks > 0, "the player unlocked something in the store");
        ExpectEq(unlocked("Shapes") + unlocked("Hands"), unlocks,
                 "every store unlock is saved, each answered once on the use-now panel");
        if (prefs.contains("SelectedShape")) {
            const int item = prefs["SelectedShape"].get<int>();
            ExpectEq(prefs["Shape"], item == 0 ? 5 : item - 1, "the chain uses the selected shape");
        }
        ExpectEq(r.final["levels_played"], 8, "levels played in the final object");
    } else {
        std::cerr << "unknown check " << mode << '\n';
        return 2;
    }
    if (failures) std::cerr << failures << " check(s) failed\n";
    return failures ? 1 : 0;
}
