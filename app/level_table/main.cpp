// sugarloop-levels: plays every built-in level with the simulator's bot for several seeds and
// prints what each run did next to the level's design figures, as a Markdown table. With
// --check it also checks the level rules and fails when one is broken.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/level_table/level_figures.hpp"
#include "app/level_table/level_rules.hpp"
#include "app/level_table/level_run.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/core/log.hpp"

namespace {

using namespace sugarloop;

// Rounds as printf does: 3.456 with two decimals gives "3.46".
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// "lo–hi" over the runs, or one value when they agree.
template <class F>
std::string Range(const std::vector<levels::LevelRun>& runs, F value, int decimals = 0) {
    // With --designs nothing is played, and the cell stays blank instead of reading runs[0] of an
    // empty list.
    if (runs.empty()) return "";
    double lo = static_cast<double>(value(runs[0])), hi = lo;
    for (const auto& r : runs) {
        lo = std::min(lo, static_cast<double>(value(r)));
        hi = std::max(hi, static_cast<double>(value(r)));
    }
    // The rounded texts are compared, not the numbers. Runs of 31.02 and 31.04 s both read "31.0"
    // at one decimal and print as a single value rather than "31.0–31.0".
    const std::string a = Fixed(lo, decimals), b = Fixed(hi, decimals);
    return a == b ? a : a + "–" + b;
}

// Names one level to print: bonus picks the list and index the place in it. Slots keep the order
// in which the table shows them.
struct Slot {
    bool bonus;
    int index;  // from 0
};

}  // namespace

int main(int argc, char** argv) {
    std::string catalogFile = (content::BuiltInLevelDirectory() / "catalog.json").string();
    std::vector<unsigned long long> seeds = {1, 2, 3, 4, 5, 6};
    std::vector<int> regular, bonus;
    bool designsOnly = false, check = false;

    CLI::App cli{"Plays the levels with the bot and prints a table of runs and design figures"};
    cli.add_option("--catalog", catalogFile, "Level catalog")->check(CLI::ExistingFile);
    cli.add_option("--seeds", seeds, "Seeds the bot plays every level with")
        ->delimiter(',')
        ->capture_default_str();
    cli.add_option("--level", regular, "Only this regular level (from 1); may be repeated")
        ->check(CLI::PositiveNumber);
    cli.add_option("--bonus", bonus, "Only this bonus level (from 1); may be repeated")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--designs", designsOnly, "Design figures only, without playing");
    cli.add_flag("--check", check, "Check the level rules; exit with 1 when one is broken");
    // The macro returns from main by itself after --help or a bad option, so the code below sees
    // only arguments that passed their checks.
    CLI11_PARSE(cli, argc, argv);

    try {
        engine::Log::Get().set_level(spdlog::level::warn);
        const content::LevelCatalog cat =
            content::LoadCatalog(catalogFile, content::SceneLevelRules());
        std::vector<Slot> slots;
        // PositiveNumber has already refused 0 and below, so k - 1 cannot be negative and only the
        // upper end is left to test. The regular levels asked for come before the bonus ones, and
        // a number given twice is played twice.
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
        // The whole catalog is the default only when neither --level nor --bonus was given;
        // --bonus 1 alone leaves the regular levels out.
        if (slots.empty()) {
            for (int i = 0; i < static_cast<int>(cat.regular.size()); ++i)
                slots.push_back({false, i});
            for (int i = 0; i < static_cast<int>(cat.bonus.size()); ++i) slots.push_back({true, i});
        }

        if (!designsOnly) {
            std::cout << "Bot runs with seeds";
            for (size_t i = 0; i < seeds.size(); ++i) std::cout << (i ? ", " : " ") << seeds[i];
            std::cout << "; a range is the lowest and the highest of the runs.\n\n";
        }
        std::cout << "| # | Level | New | Run s | Donuts | Cut | Stolen | Sold | Money | Won | "
                     "Hazards /100 | Gap | Top price | Difficulty |\n"
                  << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        int brokenCount = 0;
        for (const Slot& s : slots) {
            // Both lists are const members of cat, so the choice yields a reference and no level
            // list is copied. cat must outlive plan.
            const auto& plan = (s.bonus ? cat.bonus : cat.regular)[static_cast<size_t>(s.index)];
            const levels::LevelFigures f = levels::FiguresOf(plan);
            std::string fresh;
            // Looks at the whole catalog, not at the chosen slots, so --level 5 still leaves out
            // what levels 1 to 4 taught.
            for (const auto& k : levels::Introduced(cat, s.bonus, s.index))
                fresh += (fresh.empty() ? "" : ", ") + k;

            std::vector<levels::LevelRun> runs;
            // Runs are stored in the order of the seeds, which CheckRuns relies on to name the
            // seed of a bad run.
            if (!designsOnly)
                for (unsigned long long seed : seeds) runs.push_back(levels::PlayLevel(plan, seed));
            int won = 0;
            for (const auto& r : runs) won += r.finished();

            using R = levels::LevelRun;
            const auto seconds = [](const R& r) { return r.runSeconds; };
            // Bonus rows are numbered B1, B2 and so on, apart from the regular 1, 2. The row ends
            // with endl rather than a newline character so that it is flushed at once, and the
            // table grows level by level while the bot plays.
            std::cout << "| " << (s.bonus ? "B" : "") << s.index + 1 << " | " << plan.name << " | "
                      << fresh << " | " << Range(runs, seconds, 1) << " | "
                      << Range(runs, [](const R& r) { return r.collected; }) << " | "
                      << Range(runs, [](const R& r) { return r.cut; }) << " | "
                      << Range(runs, [](const R& r) { return r.stolen; }) << " | "
                      << Range(runs, [](const R& r) { return r.sold; }) << " | "
                      << Range(runs, [](const R& r) { return r.moneyAtFinish; }) << " | "
                      << (runs.empty() ? ""
                                       : std::to_string(won) + "/" + std::to_string(runs.size()))
                      << " | " << Fixed(f.hazardsPer100, 2) << " | " << Fixed(f.narrowestGap, 1)
                      << " | " << f.topPrice << " | " << Fixed(f.difficulty, 2) << " |"
                      << std::endl;

            // Messages go to stderr, so the Markdown table on stdout stays whole when it is sent
            // to a file. The play rules need runs and are left out with --designs.
            if (check) {
                const int number = s.index + 1;
                std::vector<std::string> broken = levels::CheckDesign(cat, s.bonus, s.index);
                if (!designsOnly)
                    for (auto& b : levels::CheckRuns(number, s.bonus, runs, seeds))
                        broken.push_back(std::move(b));
                for (const auto& b : broken) std::cerr << plan.name << ": " << b << '\n';
                brokenCount += static_cast<int>(broken.size());
            }
        }
        // Broken rules exit with 1, and errors caught below with 2, so a script can tell a bad
        // level from a check that could not be carried out. Without --check the count stays 0.
        if (check && brokenCount) {
            std::cerr << brokenCount << " level rule(s) broken\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sugarloop-levels: %s\n", e.what());
        return 2;
    }
}
