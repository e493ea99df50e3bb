/*
 * Compares a freshly made level table with the one in a text, or splices it in. Rows are matched
 * by their first cell, so a run over a few levels touches only those rows. StaleLines and
 * WithTable work on plain strings, and StaleRows and UpdateReadme wrap them with file access.
 * Comparison is by exact text, so a different space counts as stale.
 */
#include "app/level_table/readme_table.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sugarloop::levels {

namespace {

constexpr const char* kSeedsPrefix = "Bot runs with seeds";

// A newline at the end of the text adds no empty last line, and a last line without one is still
// returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first cell of a table row ("7", "B2"), or "" for any other line.
std::string RowKey(const std::string& line) {
    if (line.rfind("| ", 0) != 0) return "";
    // For "| B2 | Name |" the search from 2 stops at 4, so the key is the two characters "B2".
    const size_t end = line.find(" |", 2);
    if (end == std::string::npos) return "";
    std::string key = line.substr(2, end - 2);
    // Only digits and 'B' are accepted, which keeps the header and rows of tables keyed by words
    // from passing as levels.
    if (key.empty() || key == "#" || key.find_first_not_of("B0123456789") != std::string::npos)
        return "";
    return key;
}

// The row of `key` in `lines`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (RowKey(lines[i]) == key) return static_cast<int>(i);
    return -1;
}

int FindSeeds(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(kSeedsPrefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

// The line of the table's header ("| # | …"), or -1; its rule is the line after it.
int FindHeader(const std::vector<std::string>& lines) {
    // Stops one line early, so a header that is found has a line after it; callers read or erase
    // both without a further check.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("| # |", 0) == 0) return static_cast<int>(i);
    return -1;
}

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// An empty seeds line or header is skipped instead of being reported. Places are counted from 0
// inside and printed from 1, as editors show them.
std::vector<std::string> StaleLines(const std::string& text, const std::string& file,
                                    const TableText& table) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> stale;
    if (!table.seedsLine.empty()) {
        const int at = FindSeeds(lines);
        if (at < 0)
            stale.push_back(file + ": no line \"" + kSeedsPrefix +
                            " …\"; this run's: " + table.seedsLine);
        else if (lines[static_cast<size_t>(at)] != table.seedsLine)
            stale.push_back(file + ":" + std::to_string(at + 1) + ": " +
                            lines[static_cast<size_t>(at)] + "\n  this run's: " + table.seedsLine);
    }
    if (!table.header.empty()) {
        const int at = FindHeader(lines);
        // The table's header is two lines joined by a newline, so the file's two lines are joined
        // the same way before comparing.
        const std::string mine =
            at < 0 ? ""
                   : lines[static_cast<size_t>(at)] + "\n" + lines[static_cast<size_t>(at) + 1];
        if (at < 0)
            stale.push_back(file + ": no table header \"| # | …\"; this run's: " + table.header);
        else if (mine != table.header)
            stale.push_back(file + ":" + std::to_string(at + 1) + ": " + mine +
                            "\n  this run's: " + table.header);
    }
    // Goes through this run's rows, not the file's, so levels that were not played are not
    // reported.
    for (const std::string& row : table.rows) {
        const int at = Find(lines, RowKey(row));
        if (at < 0)
            stale.push_back(file + ": no row " + RowKey(row) + "; this run's: " + row);
        else if (lines[static_cast<size_t>(at)] != row)
            stale.push_back(file + ":" + std::to_string(at + 1) + ": " +
                            lines[static_cast<size_t>(at)] + "\n  this run's: " + row);
    }
    return stale;
}

std::string WithTable(const std::string& text, const TableText& table) {
    std::vector<std::string> lines = Lines(text);
    // The place of the last row is where new rows will go. It is an index into the lines, so each
    // edit that shifts them has to correct it.
    int last = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!RowKey(lines[i]).empty()) last = static_cast<int>(i);
    if (last < 0) throw std::runtime_error("the file holds no level table");
    if (!table.seedsLine.empty()) {
        // A text without a seeds line does not gain one; only an existing line is replaced.
        if (const int at = FindSeeds(lines); at >= 0)
            lines[static_cast<size_t>(at)] = table.seedsLine;
    }
    if (!table.header.empty()) {
        if (const int at = FindHeader(lines); at >= 0) {
            const std::vector<std::string> header = Lines(table.header);
            lines.erase(lines.begin() + at, lines.begin() + at + 2);
            lines.insert(lines.begin() + at, header.begin(), header.end());
            // Two lines went out and the new header's came in: a two-line header moves nothing, a
            // three-line one would push the last row down by 1.
            last += static_cast<int>(header.size()) - 2;
        }
    }
    for (const std::string& row : table.rows) {
        if (const int at = Find(lines, RowKey(row)); at >= 0) {
            lines[static_cast<size_t>(at)] = row;
        } else {
            // The index moves on before each insertion, so new rows keep their order: with the
            // last row at 9 they land at 10, then 11.
            lines.insert(lines.begin() + ++last, row);
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::vector<std::string> StaleRows(const std::string& file, const TableText& table) {
    return StaleLines(Read(file), file, table);
}

void UpdateReadme(const std::string& file, const TableText& table) {
    // The new text is complete before anything is written, so a missing table or an unreadable
    // file throws with the file untouched.
    const std::string text = WithTable(Read(file), table);
    const std::string next = file + ".next";
    {
        // The inner block closes the stream before the rename. The flush forces buffered text out,
        // so a failed open or a full disk is noticed while the old file is still in place.
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw std::runtime_error(next + ": cannot be written");
    }
    // On POSIX systems rename replaces the existing file in one step, so a reader finds the old
    // table or the new one, not half of it.
    if (std::rename(next.c_str(), file.c_str()) != 0)
        throw std::runtime_error(file + ": cannot be replaced");
}

}  // namespace sugarloop::levels
