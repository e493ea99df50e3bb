#pragma once
// The level table as content/levels/README.md shows it: the line naming the seeds, the header
// and one row per level, its first cell the level's number ("7", "B2"). The README's figures are
// this program's output, so a test can tell when they have gone stale and --update writes them.
#include <string>
#include <vector>

namespace sugarloop::levels {

inline constexpr const char* kTableHeader =
    "| # | Level | New | Run s | Donuts | Cut | Stolen | Sold | Money | Never steers | Won "
    "| Hazards /100 | Gap | Top price | Difficulty |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|";

struct TableText {
    std::string seedsLine;          // "Bot runs with seeds …"; empty without runs
    std::vector<std::string> rows;  // the rows played
    std::string header;             // the header and its rule, two lines; empty: not compared
};

// The lines of `text` that differ from the table, as "FILE: …" messages (a row missing from the
// file counts): empty when the file shows what the table shows.
std::vector<std::string> StaleLines(const std::string& text, const std::string& file,
                                    const TableText& table);
// `text` with the table's rows and seeds line in place of the file's; rows the file does not
// hold yet go after its last row. Throws std::runtime_error when the file has no table.
std::string WithTable(const std::string& text, const TableText& table);

// The same on a file.
std::vector<std::string> StaleRows(const std::string& file, const TableText& table);
void UpdateReadme(const std::string& file, const TableText& table);

}  // namespace sugarloop::levels
