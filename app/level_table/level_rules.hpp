#pragma once
// The rules the built-in levels keep, checked by `sugarloop-levels --check`: the bot wins every
// teaching level for every seed tried and the harder ones for most seeds, its runs last as long as
// its place in the list asks, a player who never steers earns clearly less than the bot, difficulty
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
// Level 1 teaches in a short run; levels 2 and 3 grow; from level 4 on a run lasts 25 to 45 s.
Seconds RunSecondsFor(int levelNumber, bool bonus);

// Up to the level before this one the bot wins with every seed; from it on a level may be hard
// enough to be lost now and then, though never more than once in three runs.
inline constexpr int kFirstHardLevel = 10;

// From level 2 on, a player who never steers must earn less than this share of the bot's money:
// the hazards and the better gates lie off the straight line.
inline constexpr double kStraightShareMax = 0.9;

// The run money on the win screen, averaged over the runs (a lost run earns 0).
double MeanMoney(const std::vector<LevelRun>& runs);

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

// The play rules of one slot, from the bot's runs of it and the runs of a player who never
// steers (`straight`, one per seed as well; may be empty).
std::vector<std::string> CheckRuns(int levelNumber, bool bonus, const std::vector<LevelRun>& runs,
                                   const std::vector<LevelRun>& straight,
                                   const std::vector<unsigned long long>& seeds);

}  // namespace sugarloop::levels
