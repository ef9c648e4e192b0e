// pointscan end to end: ulaz.dat in, the extreme points and the distances on
// the console.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"

namespace {

using harness::blanks;
using harness::lines;
using harness::result;
using harness::show;

// An empty map starts the run with no ulaz.dat at all, which differs from a map holding an empty
// ulaz.dat. The result's files show what is there after the run, so a test can see what the
// program created or changed.
result run_pointscan(const std::map<std::string, std::string>& files, std::vector<std::string> args = {}) {
  return harness::run_with_files(POINTSCAN_PATH, files, std::move(args));
}

// The number ends 11 columns after the text: "3" gets 10 blanks before it. n may have at most 11
// characters, because the subtraction is unsigned and would wrap to a huge count of blanks.
std::string count_line(const std::string& n) { return "ukupno tacaka " + blanks(11 - n.size()) + n; }

// For failures of the READ on ulaz.dat, where just the number varies. A failure in the arithmetic
// takes harness::math_report instead.
std::string read_report(int number) { return harness::unit_report(number, "READ", "ulaz.dat"); }

// 3 4 / -5 1 / 2,-7: distances 5, sqrt 26 and sqrt 53 as 4-byte reals.
const std::string example_out = lines({
    count_line("3"),
    "najlevlja tacka " + blanks(6) + "-5.000000" + blanks(8) + "1.000000",
    "najdesnja tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najniza tacka " + blanks(7) + "2.000000" + blanks(7) + "-7.000000",
    "najvisa tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najudaljenija tacka je " + blanks(7) + "2.000000" + blanks(7) + "-7.000000",
    "Od koordinatnog pocetka je udaljena " + blanks(7) + "7.280110",
    blanks(7) + "5.000000" + blanks(8) + "5.099020" + blanks(8) + "7.280110",
});

// Only the point 3 4 counted.
const std::string single_point_out = lines({
    count_line("1"),
    "najlevlja tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najdesnja tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najniza tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najvisa tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najudaljenija tacka je " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "Od koordinatnog pocetka je udaljena " + blanks(7) + "5.000000",
    blanks(7) + "5.000000",
});

// No point: the reports keep their texts only; the largest distance keeps
// its start value, the most negative 4-byte real.
const std::string no_points_out = lines({
    count_line("0"),
    "najlevlja tacka ",
    "najdesnja tacka ",
    "najniza tacka ",
    "najvisa tacka ",
    "najudaljenija tacka je ",
    "Od koordinatnog pocetka je udaljena " + blanks(2) + "-3.402823E+38",
    "",
});

// 1 5 / -2 5 / -2 0: leftmost -2 at positions 2 and 3, highest 5 at
// positions 1 and 2; the first of equal extremes is reported.
const std::string ties_out = lines({
    count_line("3"),
    "najlevlja tacka " + blanks(6) + "-2.000000" + blanks(8) + "5.000000",
    "najdesnja tacka " + blanks(7) + "1.000000" + blanks(8) + "5.000000",
    "najniza tacka " + blanks(6) + "-2.000000" + blanks(4) + "0.000000E+00",
    "najvisa tacka " + blanks(7) + "1.000000" + blanks(8) + "5.000000",
    "najudaljenija tacka je " + blanks(6) + "-2.000000" + blanks(8) + "5.000000",
    "Od koordinatnog pocetka je udaljena " + blanks(7) + "5.385165",
    blanks(7) + "5.099020" + blanks(8) + "5.385165" + blanks(8) + "2.000000",
});

// 3 4 / 4 3: equal distances, the farthest point is the first.
const std::string equal_distances_out = lines({
    count_line("2"),
    "najlevlja tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najdesnja tacka " + blanks(7) + "4.000000" + blanks(8) + "3.000000",
    "najniza tacka " + blanks(7) + "4.000000" + blanks(8) + "3.000000",
    "najvisa tacka " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "najudaljenija tacka je " + blanks(7) + "3.000000" + blanks(8) + "4.000000",
    "Od koordinatnog pocetka je udaljena " + blanks(7) + "5.000000",
    blanks(7) + "5.000000" + blanks(8) + "5.000000",
});

// Distances 5, 1, 10, 13, 1 and 17: four to a line, then two.
const std::string six_points_out = lines({
    count_line("6"),
    "najlevlja tacka " + blanks(6) + "-6.000000" + blanks(8) + "8.000000",
    "najdesnja tacka " + blanks(7) + "8.000000" + blanks(7) + "15.000000",
    "najniza tacka " + blanks(7) + "1.000000" + blanks(4) + "0.000000E+00",
    "najvisa tacka " + blanks(7) + "8.000000" + blanks(7) + "15.000000",
    "najudaljenija tacka je " + blanks(7) + "8.000000" + blanks(7) + "15.000000",
    "Od koordinatnog pocetka je udaljena " + blanks(6) + "17.000000",
    blanks(7) + "5.000000" + blanks(8) + "1.000000" + blanks(7) + "10.000000" + blanks(7) + "13.000000",
    blanks(7) + "1.000000" + blanks(7) + "17.000000",
});

struct file_case {
  const char* name;
  std::string ulaz;
  // Points to one of the expected texts above and owns nothing, so inputs that must print the same
  // report share a single text.
  const std::string* out;
};

// A record counts when its first value reads as an integer, and the first one that does not ends
// the count for good: after 2.5 the valid record -5 1 is not reached and one point remains. The
// written form decides, not the value, so 1E3 stops the count although it is a whole number, and
// 3000000000 stops it by exceeding the 32-bit maximum 2147483647. The second value is not looked
// at while counting, hence y may be .1E1. In the third-value case -100 would become the lowest
// coordinate if it were taken as data.
const file_case normal_cases[] = {
    {"the example", "3 4\n-5 1\n2,-7\n", &example_out},
    {"blank lines before, between and after", "\n\n3 4\n\n \t\n-5 1\n\n2,-7\n\n\n", &example_out},
    {"a third value is ignored", "3 4 100\n-5 1\n2,-7,-100\n", &example_out},
    {"last record without line end", "3 4\n-5 1\n2,-7", &example_out},
    {"CR LF line ends", "3 4\r\n-5 1\r\n2,-7\r\n", &example_out},
    {"y in other real forms", "3 4.0\n-5 .1E1\n+2 -7\n", &example_out},
    {"count ends at 2.5", "3 4\n2.5 1\n-5 1\n", &single_point_out},
    {"count ends at 3000000000", "3 4\n3000000000 1\n-5 1\n", &single_point_out},
    {"count ends at 1E3", "3 4\n1E3 1\n-5 1\n", &single_point_out},
    {"empty file", "", &no_points_out},
    {"blank lines only", "\n\n  \n", &no_points_out},
    {"first record not an integer", "2.5 1\n3 4\n", &no_points_out},
    {"ties go to the first position", "1 5\n-2 5\n-2 0\n", &ties_out},
    {"equal distances give the first point", "3 4\n4 3\n", &equal_distances_out},
    {"six distances take two lines", "3 4\n0 1\n-6 8\n5 12\n1 0\n8 15\n", &six_points_out},
};

TEST(Pointscan, Reports) {
  for (const file_case& c : normal_cases) {
    // The cases share the same assertions, so without the trace a failure would not tell which
    // input it belongs to.
    SCOPED_TRACE(c.name);
    result r = run_pointscan({{"ulaz.dat", c.ulaz}});
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out, *c.out) << show(r.out);
    // Comparing the whole map also catches an extra file left behind by the run, not just a
    // changed ulaz.dat.
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"ulaz.dat", c.ulaz}}));  // only read
  }
}

TEST(Pointscan, MissingFileIsCreatedAndHasNoPoints) {
  result r = run_pointscan({});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, no_points_out) << show(r.out);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"ulaz.dat", ""}}));
}

struct failure_case {
  const char* name;
  std::string ulaz;
  // The count record's number as text, in the form count_line takes.
  std::string count;
  std::string err;
};

TEST(Pointscan, DataPassFailuresEndTheRunAfterTheCountRecord) {
  // The count and the data pass read differently. Counting takes the first value of each record,
  // so "1 abc" still counts as a second point and fails only when its y is read. The data pass
  // takes values across record ends until a point is complete, so the records 1 and 2 together
  // give one point. For (3E38, 3E38) the distance is about 4.24E38, above the largest 4-byte real,
  // 3.40E38.
  const failure_case cases[] = {
      // Counted as three points; the data pass takes -5 as the second y and
      // runs out of records for the third point.
      {"single value record", "3 4\n4\n-5 1\n", "3", read_report(6501)},
      {"letters as y", "3 4\n1 abc\n", "2", read_report(6103)},
      // Counting stops at 3E38; the data pass reads (1, 2) and (3E38, 3E38),
      // whose distance is beyond the 4-byte range.
      {"distance overflows", "1\n2\n3E38 3E38\n", "2", harness::math_report(6104)},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    result r = run_pointscan({{"ulaz.dat", c.ulaz}});
    EXPECT_EQ(r.exit_status, 1);
    // The count record is written before the data pass starts, so it must be there, and no line of
    // the report may follow it.
    EXPECT_EQ(r.out, lines({count_line(c.count)})) << show(r.out);
    EXPECT_EQ(r.err, c.err) << show(r.err);
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"ulaz.dat", c.ulaz}}));
  }
}

// The map starts empty and has to stay empty: a run without arguments would create ulaz.dat, so
// the help must be answered before the file is opened.
TEST(Pointscan, HelpAloneShowsUsageAndTouchesNoFile) {
  result r = run_pointscan({}, {"--help"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test; the rest of the usage text is left open.
  EXPECT_EQ(r.out.rfind("usage: pointscan", 0), 0u) << show(r.out);
  EXPECT_TRUE(r.files.empty());
}

}  // namespace
