// The README's table of report numbers against the library's error list:
// every number of error_list.h (F for the I/O, storage and format errors,
// M for the floating-point faults) stands in the table once, with the
// message the library writes, and the table holds no other number.
#include "error_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The library's side of the comparison; `report` has the same form as the first cell of a README
// row, so the two can be matched as strings.
struct listed_error {
  std::string report;  // "F6501", "M6104"
  std::string message;
};

// The right operand is a std::string, so the plus joins text and does not add to the character
// code: 'F' and 6501 give "F6501".
std::string report_name(char letter, int number) { return letter + std::to_string(number); }

// The error list, expanded from its macros; I/O, storage and format errors
// first, then the floating-point faults, each in the list's order.
std::vector<listed_error> listed_errors() {
  std::vector<listed_error> all;
// LISTIO_ERRORS applies the macro it is given to each entry, so a number added to the list is
// checked here without a change to this test. The letter is not part of the entry; it follows from
// which of the two lists is expanded.
#define LISTIO_LISTED_ERROR(number, name, text) all.push_back({report_name('F', number), text});
  LISTIO_ERRORS(LISTIO_LISTED_ERROR)
#undef LISTIO_LISTED_ERROR
#define LISTIO_LISTED_FAULT(number, name, text) all.push_back({report_name('M', number), text});
  LISTIO_MATH_ERRORS(LISTIO_LISTED_FAULT)
#undef LISTIO_LISTED_FAULT
  return all;
}

struct table_row {
  std::string report;
  std::string message;
  std::string cause;
};

struct parsed_table {
  std::vector<table_row> rows;
  // A row with a problem is recorded here and not in `rows`, and parsing goes on, so one run names
  // all faulty rows.
  std::vector<std::string> problems;  // each names the line it is about
};

std::string trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // Nothing but blanks gives an empty string, and returning early keeps npos out of the length
  // below. For "  ab " the first and last positions are 2 and 3, so the length is 2. Tabs are
  // kept.
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// The cells of a table line "| a | b | c |".
std::vector<std::string> cells(std::string_view line) {
  // An empty result means "not a table line", which is how the parser finds the end of the table.
  // A line "||" still gives one empty cell.
  std::vector<std::string> out;
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return out;
  line = line.substr(1, line.size() - 2);
  // Splits what lies between the outer bars: " a | b " gives "a" and "b". The last cell has no bar
  // after it, so it is added before the loop returns.
  for (std::size_t at = 0;;) {
    const std::size_t bar = line.find('|', at);
    out.push_back(
        trimmed(line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at)));
    if (bar == std::string_view::npos) return out;
    at = bar + 1;
  }
}

bool is_report_name(std::string_view s) {
  // The length is tested first, so that s[0] is not read from an empty cell. Five characters are
  // the letter and four digits.
  return s.size() == 5 && (s[0] == 'F' || s[0] == 'M') &&
         std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The table whose header is "| report | message | cause |": its rows, up
// to the first line that is not a table line.
parsed_table parse_report_table(const std::string& text) {
  parsed_table table;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool in_table = false;
  while (std::getline(lines, line)) {
    ++number;
    const std::vector<std::string> row = cells(line);
    if (!in_table) {
      in_table = row == std::vector<std::string>{"report", "message", "cause"};
      if (in_table && std::getline(lines, line)) ++number;  // the |---| line
      continue;
    }
    // The first line that is no table line ends the parse, so later tables are not mixed in.
    if (row.empty()) break;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (row.size() != 3) {
      table.problems.push_back(where + std::to_string(row.size()) + " cells instead of 3");
    } else if (!is_report_name(row[0])) {
      table.problems.push_back(where + "\"" + row[0] + "\" is no report number");
    } else if (row[2].empty()) {
      table.problems.push_back(where + row[0] + " has no cause");
    } else {
      table.rows.push_back({row[0], row[1], row[2]});
    }
  }
  // The flag stays set once the header is found, so this problem means that no header was met, not
  // that the table had no rows.
  if (!in_table) table.problems.emplace_back("no table with the header | report | message | cause |");
  return table;
}

std::string readme_text() {
  // If the file cannot be read, the result is an empty string; `ReadmeHasTheTable` turns that into
  // a clear message.
  std::ifstream in(EXAMPLES_DIR "/../README.md", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---------------------------------------------------------------- the parser

struct parser_case {
  const char* name;
  std::string text;
  std::vector<std::vector<std::string>> rows;  // report, message, cause
  std::vector<std::string> problems;
};

TEST(ErrorTable, ParserReadsTheTableAndNamesWhatIsWrong) {
  const std::string header = "| report | message | cause |\n|---|---|---|\n";
  const parser_case cases[] = {
      {"two rows, then text",
       "intro\n\n" + header + "| F6100 | integer value out of range | a big integer |\n" +
           "| M6104 | floating-point error: overflow | a distance |\n\nThe next paragraph | with a bar |\n",
       {{"F6100", "integer value out of range", "a big integer"},
        {"M6104", "floating-point error: overflow", "a distance"}},
       {}},
      {"the table ends at the end of the text",
       header + "| F6501 | end of file | too few values |",
       {{"F6501", "end of file", "too few values"}},
       {}},
      {"an empty message is read as empty",
       header + "| F6501 |  | too few values |\n",
       {{"F6501", "", "too few values"}},
       {}},
      {"another table's rows are not taken",
       "| report | cause |\n|---|---|\n| F6100 | a big integer |\n",
       {},
       {"no table with the header | report | message | cause |"}},
      {"a row with two cells",
       header + "| F6100 | a big integer |\n| F6101 | invalid character | 3.5 |\n",
       {{"F6101", "invalid character", "3.5"}},
       {"line 3: 2 cells instead of 3"}},
      {"a number without its letter",
       header + "| 6100 | integer value out of range | a big integer |\n",
       {},
       {"line 3: \"6100\" is no report number"}},
      {"a row without a cause",
       header + "| F6100 | integer value out of range |  |\n",
       {},
       {"line 3: F6100 has no cause"}},
      {"no table at all", "text\n", {}, {"no table with the header | report | message | cause |"}},
  };
  for (const parser_case& c : cases) {
    SCOPED_TRACE(c.name);
    const parsed_table table = parse_report_table(c.text);
    std::vector<std::vector<std::string>> rows;
    // The rows are copied into plain vectors because `table_row` has no comparison of its own.
    for (const table_row& r : table.rows) rows.push_back({r.report, r.message, r.cause});
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(table.problems, c.problems);
  }
}

// ---------------------------------------------------------------- README.md

TEST(ErrorTable, ReadmeHasTheTable) {
  const std::string text = readme_text();
  // Stops here, since an unreadable file would otherwise look like a README without a table.
  ASSERT_FALSE(text.empty()) << "cannot read " << EXAMPLES_DIR "/../README.md";
  const parsed_table table = parse_report_table(text);
  EXPECT_EQ(table.problems, std::vector<std::string>{});
  EXPECT_FALSE(table.rows.empty());
}

TEST(ErrorTable, ReadmeListsEveryNumberOnceAndNoOther) {
  const parsed_table table = parse_report_table(readme_text());
  std::map<std::string, int> in_readme;
  for (const table_row& r : table.rows) ++in_readme[r.report];
  const std::vector<listed_error> listed = listed_errors();
  // An empty list would leave the loop below nothing to check.
  ASSERT_FALSE(listed.empty());
  for (const listed_error& e : listed) {
    const auto it = in_readme.find(e.report);
    if (it == in_readme.end()) {
      ADD_FAILURE() << e.report << " (\"" << e.message << "\") is missing from the README's table";
      continue;
    }
    EXPECT_EQ(it->second, 1) << e.report << " stands in the README's table " << it->second << " times";
    // Matched numbers are taken out, so whatever remains after the loop is in the README alone.
    in_readme.erase(it);
  }
  for (const auto& [report, times] : in_readme)
    ADD_FAILURE() << report << " is in the README's table but not in error_list.h";
}

TEST(ErrorTable, ReadmeGivesEachNumberTheMessageOfTheList) {
  const parsed_table table = parse_report_table(readme_text());
  std::map<std::string, std::string> message_in_readme;
  // emplace keeps the first message when a number is repeated; the repetition itself is reported
  // by the test above.
  for (const table_row& r : table.rows) message_in_readme.emplace(r.report, r.message);
  for (const listed_error& e : listed_errors()) {
    const auto it = message_in_readme.find(e.report);
    // A missing number is passed over here because the test above already reports it.
    if (it != message_in_readme.end()) {
      EXPECT_EQ(it->second, e.message) << e.report;
    }
  }
}

TEST(ErrorTable, ReadmeRowsAreInTheOrderOfTheList) {
  const parsed_table table = parse_report_table(readme_text());
  std::vector<std::string> in_readme;
  for (const table_row& r : table.rows) in_readme.push_back(r.report);
  // Sorting by text gives the wanted order: 'F' comes before 'M', and numbers with the same count
  // of digits sort alike as text and as values. The list's own order therefore does not matter.
  std::vector<listed_error> listed = listed_errors();
  // F before M, each by number.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const listed_error& a, const listed_error& b) { return a.report < b.report; });
  std::vector<std::string> expected;
  for (const listed_error& e : listed) expected.push_back(e.report);
  EXPECT_EQ(in_readme, expected);
}

}  // namespace
