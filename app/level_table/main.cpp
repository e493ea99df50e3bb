// sugarloop-levels: plays every built-in level with the simulator's bot, and without steering at
// all, for several seeds and prints what the runs did next to the level's design figures, as a
// Markdown table. With --check it also checks the level rules and fails when one is broken; with
// --readme FILE it checks (or, with --update, rewrites) the header and the rows of FILE's table
// for the levels it played.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/flags.hpp"
#include "app/level_table/level_figures.hpp"
#include "app/level_table/level_rules.hpp"
#include "app/level_table/level_run.hpp"
#include "app/level_table/log_tally.hpp"
#include "app/level_table/readme_table.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/core/log.hpp"

namespace {

using namespace sugarloop;

// The buffer bounds the result: snprintf cuts longer text short instead of writing past the end.
// Fixed(0.5, 2) gives "0.50".
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// "lo–hi" over the runs, or one value when they agree.
template <class F>
std::string Range(const std::vector<levels::LevelRun>& runs, F value, int decimals = 0) {
    // Without runs, as with --designs, the cell stays blank.
    if (runs.empty()) return "";
    double lo = static_cast<double>(value(runs[0])), hi = lo;
    for (const auto& r : runs) {
        lo = std::min(lo, static_cast<double>(value(r)));
        hi = std::max(hi, static_cast<double>(value(r)));
    }
    // The ends are compared as rounded text, not as numbers: 31.02 and 31.04 with one decimal both
    // read 31.0 and give a single value.
    const std::string a = Fixed(lo, decimals), b = Fixed(hi, decimals);
    return a == b ? a : a + "–" + b;
}

// The mean money of the runs that never steer and its share of the bot's mean money.
std::string NeverSteers(const std::vector<levels::LevelRun>& bot,
                        const std::vector<levels::LevelRun>& straight) {
    if (straight.empty()) return "";
    const double mine = levels::MeanMoney(straight), bots = levels::MeanMoney(bot);
    std::string cell = Fixed(mine, 0);
    // Means of 450 and 600 give "450 (75 %)". The share is left out when the bot earned nothing,
    // which would mean dividing by zero.
    if (bots > 0) cell += " (" + Fixed(100 * mine / bots, 0) + " %)";
    return cell;
}

// One level to show: the flag picks the catalog's regular or bonus list and the index is a place
// in it. The command line and the table count from 1, hence the steps of one on the way in and
// out.
struct Slot {
    bool bonus;
    int index;  // from 0
};

}  // namespace

int main(int argc, char** argv) {
    std::string catalogFile = (content::BuiltInLevelDirectory() / "catalog.json").string();
    std::vector<unsigned long long> seeds = {1, 2, 3, 4, 5, 6};
    std::vector<int> regular, bonus;
    bool designsOnly = false, check = false, verbose = false, update = false;
    std::optional<std::string> readme;

    CLI::App cli{"Plays the levels with the bot and prints a table of runs and design figures"};
    cli::AddVersion(cli, "sugarloop-levels");
    cli.add_option("--catalog", catalogFile, "Level catalog")->check(CLI::ExistingFile);
    cli.add_option("--seeds", seeds, "Seeds the bot plays every level with")
        ->delimiter(',')
        ->type_name("SEED,...")
        ->check(cli::Seed())
        ->capture_default_str();
    // The check turns away zero and negative numbers here; the upper bound has to wait until the
    // catalog is loaded.
    cli.add_option("--level", regular, "Only this regular level (from 1); may be repeated")
        ->check(CLI::PositiveNumber);
    cli.add_option("--bonus", bonus, "Only this bonus level (from 1); may be repeated")
        ->check(CLI::PositiveNumber);
    auto* designs = cli.add_flag("--designs", designsOnly, "Design figures only, without playing");
    cli.add_flag("--check", check, "Check the level rules; exit with 1 when one is broken");
    // Excludes --designs because such a run has blank cells for everything played, so its rows
    // could not match a table of real runs.
    cli.add_option("--readme", readme,
                   "Compare the rows of FILE's table for the levels played with this run's; exit "
                   "with 1 when one is stale")
        ->type_name("FILE")
        ->check(CLI::ExistingFile)
        ->excludes(designs);
    cli.add_flag("--update", update, "With --readme: write this run's rows into FILE instead");
    cli.add_flag("--verbose", verbose,
                 "Print every warning of the game as it comes (otherwise one line per kind)");
    // The macro returns from main by itself after --help or a bad option, before any logger is
    // touched.
    CLI11_PARSE(cli, argc, argv);
    // Status 2 stands for wrong usage or an exception, while 1 means that a check found something.
    if (update && !readme) {
        std::fprintf(stderr, "sugarloop-levels: --update needs --readme FILE\n");
        return 2;
    }

    // Declared outside the try block so that the handler can still report what was counted before
    // the exception.
    levels::LogTally tally(verbose);
    try {
        engine::Log::Get().set_level(spdlog::level::warn);
        const content::LevelCatalog cat =
            content::LoadCatalog(catalogFile, content::SceneLevelRules());
        std::vector<Slot> slots;
        // The levels asked for keep their order on the command line, regular ones before bonus
        // ones. A number above the list's size throws before anything is played.
        for (int k : regular) {
            if (k > static_cast<int>(cat.regular.size()))
                throw std::runtime_error("there is no level " + std::to_string(k));
            slots.push_back({false, k - 1});
        }
        for (int k : bonus) {
            if (k > static_cast<int>(cat.bonus.size()))
                throw std::runtime_error("there is no bonus level " + std::to_string(k));
            slots.push_back({true, k - 1});
        }
        // No level named means the whole catalog.
        if (slots.empty()) {
            for (int i = 0; i < static_cast<int>(cat.regular.size()); ++i)
                slots.push_back({false, i});
            for (int i = 0; i < static_cast<int>(cat.bonus.size()); ++i) slots.push_back({true, i});
        }

        levels::TableText table;
        if (!designsOnly) {
            // The opening words must stay equal to the prefix readme_table.cpp searches for, or
            // the line would not be found in the file. Seeds 1 and 2 give "Bot runs with seeds 1,
            // 2; a range is ...".
            table.seedsLine = "Bot runs with seeds";
            for (size_t i = 0; i < seeds.size(); ++i)
                table.seedsLine += (i ? ", " : " ") + std::to_string(seeds[i]);
            table.seedsLine += "; a range is the lowest and the highest of the runs.";
            std::cout << table.seedsLine << "\n\n";
        }
        table.header = levels::kTableHeader;
        std::cout << table.header << '\n';
        int brokenCount = 0;
        for (const Slot& s : slots) {
            const auto& plan = (s.bonus ? cat.bonus : cat.regular)[static_cast<size_t>(s.index)];
            const levels::LevelFigures f = levels::FiguresOf(plan);
            std::string fresh;
            for (const auto& k : levels::Introduced(cat, s.bonus, s.index))
                fresh += (fresh.empty() ? "" : ", ") + k;

            std::vector<levels::LevelRun> runs, straight;
            // Both players run every seed, so the same place in runs, straight and seeds belongs
            // to one seed. CheckRuns is handed all three and relies on one straight run per seed.
            if (!designsOnly)
                for (unsigned long long seed : seeds) {
                    runs.push_back(levels::PlayLevel(plan, seed, "bot"));
                    straight.push_back(levels::PlayLevel(plan, seed, "straight"));
                }
            int won = 0;
            // A finished run adds 1 and any other adds 0.
            for (const auto& r : runs) won += r.finished();

            using R = levels::LevelRun;
            const auto seconds = [](const R& r) { return r.runSeconds; };
            std::ostringstream row;
            // The cells must follow the order of the columns in kTableHeader. The first one, such
            // as "7" or "B2", is also the key by which the row is found in the README, so its form
            // cannot change on one side alone.
            row << "| " << (s.bonus ? "B" : "") << s.index + 1 << " | " << plan.name << " | "
                << fresh << " | " << Range(runs, seconds, 1) << " | "
                << Range(runs, [](const R& r) { return r.collected; }) << " | "
                << Range(runs, [](const R& r) { return r.cut; }) << " | "
                << Range(runs, [](const R& r) { return r.stolen; }) << " | "
                << Range(runs, [](const R& r) { return r.sold; }) << " | "
                << Range(runs, [](const R& r) { return r.moneyAtFinish; }) << " | "
                << NeverSteers(runs, straight) << " | "
                << (runs.empty() ? "" : std::to_string(won) + "/" + std::to_string(runs.size()))
                << " | " << Fixed(f.hazardsPer100, 2) << " | " << Fixed(f.narrowestGap, 1) << " | "
                << f.topPrice << " | " << Fixed(f.difficulty, 2) << " |";
            // Flushed after each row, so progress shows while later levels are still being played.
            std::cout << row.str() << std::endl;
            table.rows.push_back(row.str());

            if (check) {
                const int number = s.index + 1;
                // The design rules need only the catalog, so they are checked even with --designs;
                // the play rules need runs and are skipped then.
                std::vector<std::string> broken = levels::CheckDesign(cat, s.bonus, s.index);
                if (!designsOnly)
                    for (auto& b : levels::CheckRuns(number, s.bonus, runs, straight, seeds))
                        broken.push_back(std::move(b));
                // Messages go to stderr, which keeps the Markdown on stdout usable when it is
                // redirected.
                for (const auto& b : broken) std::cerr << plan.name << ": " << b << '\n';
                brokenCount += static_cast<int>(broken.size());
            }
        }
        tally.Report();
        int status = 0;
        if (readme) {
            // Rewriting leaves the status at 0; only a comparison that finds differences sets it
            // to 1.
            if (update) {
                levels::UpdateReadme(*readme, table);
            } else if (const auto stale = levels::StaleRows(*readme, table); !stale.empty()) {
                for (const auto& line : stale) std::cerr << line << '\n';
                std::cerr << *readme << ": " << stale.size()
                          << " line(s) of the level table are stale; write this run's with "
                             "sugarloop-levels --readme "
                          << *readme << " --update\n";
                status = 1;
            }
        }
        // Comes after the README step, so one call reports both stale lines and broken rules. A
        // broken rule gives 1 even when --update has just written the file.
        if (check && brokenCount) {
            std::cerr << brokenCount << " level rule(s) broken\n";
            return 1;
        }
        return status;
    } catch (const std::exception& e) {
        // Warnings logged before the failure may help to explain it. If the tally was already
        // printed above, it is empty and nothing appears twice.
        tally.Report();
        std::fprintf(stderr, "sugarloop-levels: %s\n", e.what());
        return 2;
    }
}
