// The level README's table is the level table's output: stale lines are named with their place
// and this run's text, and an update writes the rows played and nothing else.
#include "app/level_table/readme_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using sugarloop::levels::StaleLines;
using sugarloop::levels::TableText;
using sugarloop::levels::WithTable;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* kReadme =
    "# Levels\n"
    "\n"
    "Bot runs with seeds 1, 2; a range is the lowest and the highest of the runs.\n"
    "\n"
    "| # | Level | Money |\n"
    "|---|---|---|\n"
    "| 1 | First | 100 |\n"
    "| 2 | Second | 200 |\n"
    "| B1 | Bonus | 50 |\n"
    "\n"
    "After the table.\n";

// ElementsAre wants exactly the listed complaints in that order, so an extra one about an
// untouched row fails the test too.
TEST(ReadmeTable, StaleRowsAreNamedWithTheirLineAndThisRunsText) {
    // Row 1 is left out although the README has it: a row this run did not play is no reason for a
    // complaint.
    const TableText same{
        "Bot runs with seeds 1, 2; a range is the lowest and the highest of the runs.",
        {"| 2 | Second | 200 |", "| B1 | Bonus | 50 |"},
        ""};
    EXPECT_TRUE(StaleLines(kReadme, "R.md", same).empty());

    const TableText moved{same.seedsLine, {"| 2 | Second | 210 |", "| B2 | New | 5 |"}, ""};
    EXPECT_THAT(StaleLines(kReadme, "R.md", moved),
                ElementsAre("R.md:8: | 2 | Second | 200 |\n  this run's: | 2 | Second | 210 |",
                            "R.md: no row B2; this run's: | B2 | New | 5 |"));

    const TableText otherSeeds{
        "Bot runs with seeds 4; a range is the lowest and the highest of the runs.", {}, ""};
    EXPECT_THAT(StaleLines(kReadme, "R.md", otherSeeds),
                ElementsAre(HasSubstr("R.md:3: Bot runs with seeds 1, 2")));
}

TEST(ReadmeTable, AnUpdateWritesTheRowsPlayedAndLeavesTheRest) {
    const TableText moved{
        "Bot runs with seeds 1, 2; a range is the lowest and the highest of the runs.",
        {"| 2 | Second | 210 |", "| B2 | New | 5 |"},
        ""};
    const std::string updated = WithTable(kReadme, moved);
    // The whole text is compared: row 2 is replaced where it stands, B2 goes in after the last row
    // and before the blank line, and rows 1 and B1 stay as they were.
    EXPECT_EQ(updated,
              "# Levels\n"
              "\n"
              "Bot runs with seeds 1, 2; a range is the lowest and the highest of the runs.\n"
              "\n"
              "| # | Level | Money |\n"
              "|---|---|---|\n"
              "| 1 | First | 100 |\n"
              "| 2 | Second | 210 |\n"
              "| B1 | Bonus | 50 |\n"
              "| B2 | New | 5 |\n"
              "\n"
              "After the table.\n");
    // What WithTable writes must satisfy StaleLines for the same table, or an update would be
    // followed by the same complaints.
    EXPECT_TRUE(StaleLines(updated, "R.md", moved).empty());
    // With no table there is no place to write the rows, and the call throws instead of returning
    // the text unchanged.
    EXPECT_THROW(WithTable("no table here\n", moved), std::runtime_error);
}

TEST(ReadmeTable, ANewColumnMakesTheHeaderStaleAndAnUpdateWritesIt) {
    // The last member holds the header and its separator row as one text with a line break between
    // them.
    const TableText wider{
        "Bot runs with seeds 1, 2; a range is the lowest and the highest of the runs.",
        {"| 1 | First | 100 | 40 |"},
        "| # | Level | Money | Never steers |\n|---|---|---|---|"};
    // Header and separator are reported together under the header's line, 5; the played row
    // follows with its own line, 7.
    EXPECT_THAT(StaleLines(kReadme, "R.md", wider),
                ElementsAre("R.md:5: | # | Level | Money |\n|---|---|---|\n  this run's: | # | "
                            "Level | Money | Never steers |\n|---|---|---|---|",
                            HasSubstr("R.md:7: | 1 | First | 100 |")));
    const std::string updated = WithTable(kReadme, wider);
    // Row 2 was not played, so it keeps its three cells even under the header of four columns.
    EXPECT_THAT(updated, HasSubstr("\n| # | Level | Money | Never steers |\n|---|---|---|---|\n"
                                   "| 1 | First | 100 | 40 |\n| 2 | Second | 200 |\n"));
    EXPECT_TRUE(StaleLines(updated, "R.md", wider).empty());
    // The row itself matches here, but there is no header above it. Contains allows other
    // complaints beside this one.
    EXPECT_THAT(StaleLines("| 1 | First | 100 | 40 |\n", "R.md", wider),
                Contains(HasSubstr("R.md: no table header \"| # | …\"")));
}

}  // namespace
