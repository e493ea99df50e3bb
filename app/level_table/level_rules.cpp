/*
 * Checks levels against rules of design and of play and reports each broken rule as a sentence; an
 * empty list means that none was broken. CheckDesign judges a plan by itself and against the rest
 * of the catalog, using FiguresOf, Introduced and the text that Design makes of a level. CheckRuns
 * judges the results of playing one level, and compares the bot's earnings with those of runs that
 * never steer.
 */
#include "app/level_table/level_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace sugarloop::levels {

using content::ItemKind;
using content::LevelItem;
using content::LevelPlan;

namespace {

std::string Fixed(double v, int decimals = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string List(const std::set<std::string>& s) {
    std::string out;
    for (const std::string& k : s) out += (out.empty() ? "" : ", ") + k;
    return out;
}

}  // namespace

// Collects the kinds that earlier regular levels showed and returns what this level adds. For a
// bonus level those are the first kLevelsBeforeBonus levels, or fewer if the catalog is shorter,
// whichever bonus level index names. The loop reads regular without a bounds check, so a regular
// index must not exceed its size.
std::set<std::string> Introduced(const content::LevelCatalog& catalog, bool bonus, int index) {
    const int before =
        bonus ? std::min(kLevelsBeforeBonus, static_cast<int>(catalog.regular.size())) : index;
    std::set<std::string> known;
    for (int i = 0; i < before; ++i)
        for (const std::string& k : FiguresOf(catalog.regular[static_cast<size_t>(i)]).kinds)
            known.insert(k);
    const auto& list = bonus ? catalog.bonus : catalog.regular;
    std::set<std::string> fresh;
    // Donuts count as new only when no level came before.
    for (const std::string& k : FiguresOf(list.at(static_cast<size_t>(index))).kinds)
        if (!known.count(k) && (k != "donut" || before == 0)) fresh.insert(k);
    return fresh;
}

Seconds RunSecondsFor(int levelNumber, bool bonus) {
    if (bonus) return {20, 60};
    if (levelNumber <= 1) return {15, 25};
    if (levelNumber <= 3) return {20, 60};
    return {25, 45};
}

double MeanMoney(const std::vector<LevelRun>& runs) {
    if (runs.empty()) return 0;
    double sum = 0;
    for (const LevelRun& r : runs) sum += r.moneyAtFinish;
    return sum / static_cast<double>(runs.size());
}

// Writes a level's size and items as text for CheckDesign to compare. The name is left out, and
// the order of the items matters. A field that comes to affect play has to be written here, or
// levels that differ in it alone would be reported as the same.
std::string Design(const LevelPlan& level) {
    std::ostringstream s;
    // The stream's default of six significant digits applies, so smaller differences do not make a
    // new design.
    s << level.length << ' ' << level.width << '\n';
    for (const LevelItem& i : level.items) {
        s << content::KindName(i.kind) << ' ' << i.x << ' ' << i.z;
        switch (i.kind) {
            case ItemKind::Donut:
                s << " shape " << i.shape;
                for (const std::string& d : i.decorations) s << ' ' << d;
                break;
            case ItemKind::Gate:
                s << ' ' << content::GateName(i.gate) << ' ' << i.width << ' ' << i.childIndex
                  << ' ' << i.materialIndex << ' ' << i.creamIndex << ' ' << i.shapeIndex << ' '
                  << i.tag;
                break;
            case ItemKind::Knife:
            case ItemKind::Cube:
                // The sweep of a knife or cube that stands still is left out, so leftover values
                // there do not count.
                if (i.moving) s << " sweep " << i.moveFrom << ' ' << i.moveTo << ' ' << i.period;
                break;
            case ItemKind::Drop:
            case ItemKind::Sell:
                s << ' ' << i.width << ' ' << i.length << ' ' << i.side;
                break;
            case ItemKind::Shop:
            case ItemKind::Customer:
                s << " side " << i.side;
                break;
            case ItemKind::Swing:
                s << ' ' << static_cast<int>(i.swingItem) << ' ' << i.posX << ' ' << i.swingLength
                  << ' ' << i.swingSpeed << ' ' << i.swingRotation;
                break;
            case ItemKind::Face:
                s << ' ' << i.character;
                break;
            default:
                break;
        }
        s << '\n';
    }
    return s.str();
}

std::vector<std::string> CheckDesign(const content::LevelCatalog& catalog, bool bonus, int index) {
    std::vector<std::string> broken;
    const auto& list = bonus ? catalog.bonus : catalog.regular;
    const LevelPlan& level = list.at(static_cast<size_t>(index));
    const LevelFigures f = FiguresOf(level);

    // No slot is another slot again, as it is or mirrored.
    const std::string mine = Design(level);
    for (const auto* other : {&catalog.regular, &catalog.bonus})
        for (size_t j = 0; j < other->size(); ++j) {
            // The level itself is recognised by list and position, since its own design would
            // match.
            if (other == &list && j == static_cast<size_t>(index)) continue;
            const LevelPlan& o = (*other)[j];
            if (Design(o) == mine)
                broken.push_back("the same design as " + o.name);
            else if (Design(content::Mirrored(o)) == mine)
                broken.push_back("a mirror of " + o.name);
        }

    if (bonus) {
        if (const auto fresh = Introduced(catalog, true, index); fresh.size() > 1)
            broken.push_back("uses " + List(fresh) + ", more than one kind the first " +
                             std::to_string(kLevelsBeforeBonus) + " levels have not taught");
        // Bonus levels end here: they are not compared in difficulty with the level before them.
        return broken;
    }

    if (index == 0) {
        std::set<std::string> gates;
        for (const std::string& k : f.kinds)
            if (k.find("gate") != std::string::npos) gates.insert(k);
        if (f.hazards > 0)
            broken.push_back("the first level teaches without hazards, it has " +
                             std::to_string(f.hazards));
        // Allows one kind besides the gates: a donut and a juice gate pass as 2 kinds against 1 +
        // 1, and a third kind breaks the rule.
        if (gates.size() > 1 || f.kinds.size() > gates.size() + 1)
            broken.push_back("the first level teaches donuts and one kind of gate, it has " +
                             List(f.kinds));
        // Returns before the comparison below, which reads the level at index - 1.
        return broken;
    }
    if (const auto fresh = Introduced(catalog, false, index); fresh.size() > 1)
        broken.push_back("introduces " + List(fresh) +
                         " together; each kind needs a level of its own");

    const LevelFigures before = FiguresOf(catalog.regular[static_cast<size_t>(index - 1)]);
    // Only the level just before is compared, and a fall of up to the margin is allowed.
    if (f.difficulty < before.difficulty - kDifficultyMargin)
        broken.push_back("difficulty " + Fixed(f.difficulty, 2) + " falls from " +
                         Fixed(before.difficulty, 2) + " of " +
                         catalog.regular[static_cast<size_t>(index - 1)].name + " by more than " +
                         Fixed(kDifficultyMargin, 2));
    return broken;
}

// runs[i] belongs to seeds[i], which only names it in the messages; a missing seed prints as 0.
// The straight runs count only for the money rule at the end.
std::vector<std::string> CheckRuns(int levelNumber, bool bonus, const std::vector<LevelRun>& runs,
                                   const std::vector<LevelRun>& straight,
                                   const std::vector<unsigned long long>& seeds) {
    std::vector<std::string> broken;
    const Seconds range = RunSecondsFor(levelNumber, bonus);
    const bool mayLose = !bonus && levelNumber >= kFirstHardLevel;
    size_t lost = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const LevelRun& r = runs[i];
        const std::string seed = "seed " + std::to_string(i < seeds.size() ? seeds[i] : 0);
        if (!r.finished()) {
            ++lost;
            if (!mayLose)
                broken.push_back(seed + ": the bot does not win (" + r.outcome + " after " +
                                 Fixed(r.runSeconds) + " s)");
            // The price and time rules below apply to finished runs only.
            continue;
        }
        if (r.bestPrice <= 0) broken.push_back(seed + ": the chain is empty at the finish");
        if (r.runSeconds < range.min || r.runSeconds > range.max)
            broken.push_back(seed + ": the run lasts " + Fixed(r.runSeconds) + " s, not " +
                             Fixed(range.min, 0) + " to " + Fixed(range.max, 0) + " s");
    }
    // Multiplying keeps the test in whole numbers: of 10 runs 3 may be lost, as 9 > 10 is false,
    // and a fourth breaks the rule with 12 > 10.
    if (mayLose && lost * 3 > runs.size())
        broken.push_back("the bot loses " + std::to_string(lost) + " of " +
                         std::to_string(runs.size()) + " runs, more than one in three");

    if (!bonus && levelNumber >= 2 && !straight.empty() && !runs.empty()) {
        const double mine = MeanMoney(straight), bots = MeanMoney(runs);
        // Reaching the share exactly already breaks the rule, and so do two means of 0; the
        // message then prints 100 % instead of dividing by zero.
        if (mine >= kStraightShareMax * bots)
            broken.push_back("never steering earns " + Fixed(mine, 0) + ", " +
                             Fixed(bots > 0 ? 100 * mine / bots : 100, 0) + " % of the bot's " +
                             Fixed(bots, 0) + " (it must stay under " +
                             Fixed(100 * kStraightShareMax, 0) + " %)");
    }
    return broken;
}

}  // namespace sugarloop::levels
