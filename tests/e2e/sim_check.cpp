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
//   sim_check SIM bad-utf8 DIR                a stored text that is not UTF-8 prints as U+FFFD
//   sim_check SIM size-limit DIR              under a file-size limit the game plays on from
//                                             its progress and leaves the store as it was
//   sim_check SIM script FILE SCRIPT          a scripted run of the every-gate fixture: a refused
//                                             press and a snapshot after the top-juice gate
//   sim_check SIM record DIR                  the record of a fresh boot; --record changes nothing
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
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
// stderr when asked.
Run Sim(const std::string& sim, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
        bool keepStderr = false) {
    std::string cmd = Quote(sim);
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

bool AnythingSetAside(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

void ExpectFinishedWithDonuts(const json& level, const std::string& what) {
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
             level["coins"]["before"].get<int>() + level["money"]["after_finish"].get<int>(),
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
        // The bot would finish level 1 in about 8 s of running; the back key 4 s after the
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
    } else {
        std::cerr << "unknown check " << mode << '\n';
        return 2;
    }
    if (failures) std::cerr << failures << " check(s) failed\n";
    return failures ? 1 : 0;
}
