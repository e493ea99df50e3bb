#pragma once
// The rules the built-in levels keep, checked by `sugarloop-levels --check`: every level is won by
// the bot for every seed tried, its runs last as long as its place in the list asks, difficulty
// does not fall from one level to the next, each kind of item is introduced on its own, and no
// slot repeats or mirrors another.
#include <set>
#include <string>
#include <vector>

#include "app/level_table/level_figures.hpp"
#include "app/level_table/level_run.hpp"
#include "content/level_loader.hpp"

namespace sugarloop::levels {

struct Seconds {
    double min, max;
};
// Level 1 teaches in a short run; levels 2 and 3 grow; from level 4 on a run lasts 30 to 60 s.
Seconds RunSecondsFor(int levelNumber, bool bonus);

// How far the difficulty figure may drop from one level to the next (a breather, not a fall).
inline constexpr float kDifficultyMargin = 0.5f;

// Bonus levels may be offered once four levels have been played in a row, so they use what those
// levels taught and at most one kind more.
inline constexpr int kLevelsBeforeBonus = 4;

// The kinds of item slot `index` (from 0) uses that no regular slot before it used (for a bonus
// slot: that the first kLevelsBeforeBonus levels did not use); the first slot introduces the
// donut too.
std::set<std::string> Introduced(const content::LevelCatalog& catalog, bool bonus, int index);

// The plan's items as text, names left out: two slots with the same text are the same design.
std::string Design(const content::LevelPlan& level);

// The design rules of one slot (index from 0) in its catalog; each broken rule is one message.
std::vector<std::string> CheckDesign(const content::LevelCatalog& catalog, bool bonus, int index);

// The play rules of one slot, from the bot's runs of it.
std::vector<std::string> CheckRuns(int levelNumber, bool bonus, const std::vector<LevelRun>& runs,
                                   const std::vector<unsigned long long>& seeds);

}  // namespace sugarloop::levels
