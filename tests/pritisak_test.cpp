// pritisak end to end: ro.dat and h.dat in, the pressure table on the console.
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

// `files` maps each name to its contents before the run. The default empty `args` gives a plain
// run that goes straight to the table.
result run_pritisak(const std::map<std::string, std::string>& files, std::vector<std::string> args = {}) {
  return harness::run_with_files(PRITISAK_PATH, files, std::move(args));
}

// Density 1000, heights 1, 2 and 10. 10 * 9.81 is the 4-byte real
// 98100.0078125, shown with seven significant digits.
const std::string one_density_three_heights = lines({
    blanks(10) + "1" + blanks(11) + "3",
    "za gustinu ro=" + blanks(4) + "1000.000000kg/m3",
    "",
    "pritisak na visini h=" + blanks(7) + "1.000000m iznosi " + blanks(4) + "9810.000000Pa",
    "pritisak na visini h=" + blanks(7) + "2.000000m iznosi " + blanks(3) + "19620.000000Pa",
    "pritisak na visini h=" + blanks(6) + "10.000000m iznosi " + blanks(3) + "98100.010000Pa",
    blanks(4) + "9810.000000" + blanks(4) + "19620.000000" + blanks(4) + "98100.010000",
});

struct files_case {
  const char* name;
  std::string ro, h;
};

// Every one of these holds density 1000 and heights 1, 2 and 10.
const files_case same_table_cases[] = {
    {"one value per line", "1000\n", "1\n2\n10\n"},
    {"trailing blank lines", "1000\n\n", "1\n2\n10\n\n\n"},
    {"blank lines first and between", "\n  \n1000\n", "\n1\n\t\n2\n\n10\n"},
    {"two values on a line count once", "1000 1025\n", "1,7\n2 3 4\n10 9\n"},
    {"last line without line end", "1000", "1\n2\n10"},
    {"CR LF line ends", "1000\r\n", "1\r\n2\r\n10\r\n"},
    {"a rejected record ends the count", "1000\n1025.5\n1030\n", "1\n2\n10\n1E3\n20\n"},
    {"signs; a count ending beyond the 32-bit range", "+1000\n", "1\n+2\n10\n-2147483649\n5\n"},
};

// Only the first value on a line counts, and blank lines are skipped. Counting stops for good at
// the first record that is not a 32-bit integer: in "1000\n1025.5\n1030\n" the valid 1030 is never
// reached, so one density remains.
TEST(Pritisak, OneDensityThreeHeights) {
  for (const files_case& c : same_table_cases) {
    SCOPED_TRACE(c.name);
    result r = run_pritisak({{"ro.dat", c.ro}, {"h.dat", c.h}});
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out, one_density_three_heights) << show(r.out);
    // Read only: both files stay as they were.
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"ro.dat", c.ro}, {"h.dat", c.h}}));
  }
}

// The table runs density by density, but the closing list varies the density fastest: p(1,1),
// p(2,1), p(1,2), p(2,2), here 9810, 10055.25, 98100.01 and 100552.5. With a single density or a
// single height both orders would look alike, so the case needs two of each.
TEST(Pritisak, TwoDensitiesTwoHeightsFinalListIsColumnMajor) {
  result r = run_pritisak({{"ro.dat", "1000\n1025\n"}, {"h.dat", "1\n10\n"}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // p(2,2) = 1025 * 10 * 9.81 is 100552.5078125 as a 4-byte real.
  EXPECT_EQ(r.out,
            lines({
                blanks(10) + "2" + blanks(11) + "2",
                "za gustinu ro=" + blanks(4) + "1000.000000kg/m3",
                "",
                "pritisak na visini h=" + blanks(7) + "1.000000m iznosi " + blanks(4) + "9810.000000Pa",
                "pritisak na visini h=" + blanks(6) + "10.000000m iznosi " + blanks(3) + "98100.010000Pa",
                "za gustinu ro=" + blanks(4) + "1025.000000kg/m3",
                "",
                "pritisak na visini h=" + blanks(7) + "1.000000m iznosi " + blanks(3) + "10055.250000Pa",
                "pritisak na visini h=" + blanks(6) + "10.000000m iznosi " + blanks(2) + "100552.500000Pa",
                blanks(4) + "9810.000000" + blanks(4) + "10055.250000" + blanks(4) + "98100.010000" +
                    blanks(3) + "100552.500000",
            }))
      << show(r.out);
}

TEST(Pritisak, LongFinalListContinuesFourToALine) {
  // 1 by 5: heights 1 to 5 give 9810 * h.
  result r = run_pritisak({{"ro.dat", "1000\n"}, {"h.dat", "1\n2\n3\n4\n5\n"}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  const std::string out = r.out;
  const std::string last_two = lines({
      blanks(4) + "9810.000000" + blanks(4) + "19620.000000" + blanks(4) + "29430.000000" + blanks(4) +
          "39240.000000",
      blanks(3) + "49050.000000",
  });
  // With a shorter output the unsigned subtraction below would wrap and substr would throw, so the
  // test stops here with a plain failure instead.
  ASSERT_GE(out.size(), last_two.size());
  EXPECT_EQ(out.substr(out.size() - last_two.size()), last_two) << show(out);
}

// `files` holds only what exists before the run: a name left out is a file that is not there,
// while a name mapped to "" is an empty file.
struct empty_case {
  const char* name;
  std::map<std::string, std::string> files;
  std::string out;
};

// With no densities the table vanishes, but the closing list still ends its line, hence the last
// empty string. With densities and no heights each heading keeps the empty line after it, so the
// output ends in two empty lines, one from the last heading and one from the list.
TEST(Pritisak, EmptyOrMissingFiles) {
  const empty_case cases[] = {
      {"both missing", {}, lines({blanks(10) + "0" + blanks(11) + "0", ""})},
      {"empty ro.dat",
       {{"ro.dat", ""}, {"h.dat", "1\n2\n"}},
       lines({blanks(10) + "0" + blanks(11) + "2", ""})},
      {"missing ro.dat", {{"h.dat", "1\n"}}, lines({blanks(10) + "0" + blanks(11) + "1", ""})},
      {"ro.dat of a rejected first record",
       {{"ro.dat", "1000.5\n1000\n"}, {"h.dat", "1\n"}},
       lines({blanks(10) + "0" + blanks(11) + "1", ""})},
      {"empty h.dat",
       {{"ro.dat", "1000\n1025\n"}, {"h.dat", ""}},
       lines({blanks(10) + "2" + blanks(11) + "0", "za gustinu ro=" + blanks(4) + "1000.000000kg/m3", "",
              "za gustinu ro=" + blanks(4) + "1025.000000kg/m3", "", ""})},
      {"h.dat of blank lines only",
       {{"ro.dat", "1000\n"}, {"h.dat", "\n \n\n"}},
       lines(
           {blanks(10) + "1" + blanks(11) + "0", "za gustinu ro=" + blanks(4) + "1000.000000kg/m3", "", ""})},
  };
  for (const empty_case& c : cases) {
    SCOPED_TRACE(c.name);
    result r = run_pritisak(c.files);
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out, c.out) << show(r.out);
    // A missing file is created empty; the others are untouched.
    std::map<std::string, std::string> after{{"ro.dat", ""}, {"h.dat", ""}};
    // Replaces the empty entry for each file the case supplies; a file it does not supply keeps
    // "", its expected state after the run.
    for (const auto& [name, bytes] : c.files) after[name] = bytes;
    EXPECT_EQ(r.files, after);
  }
}

// 16#FF passes the integer reading used for counting, so the first line reports one density, but
// the later reading as a real refuses it with 6103. The two readings accept different text, so a
// successful count does not promise that the values can be read.
TEST(Pritisak, RadixDensityIsCountedThenRefusedAsAReal) {
  const std::map<std::string, std::string> files{{"ro.dat", "16#FF\n"}, {"h.dat", "1\n"}};
  result r = run_pritisak(files);
  EXPECT_EQ(r.exit_status, 1);
  // The count record stays; nothing of the table follows it.
  EXPECT_EQ(r.out, lines({blanks(10) + "1" + blanks(11) + "1"})) << show(r.out);
  EXPECT_EQ(r.err, harness::unit_report(6103, "READ", "ro.dat")) << show(r.err);
  EXPECT_EQ(r.files, files);
}

TEST(Pritisak, HelpAloneShowsUsageAndTouchesNoFile) {
  result r = run_pritisak({}, {"--help"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  // Searching backwards from position 0 can match only at the first byte, so this requires the
  // output to begin with the usage text.
  EXPECT_EQ(r.out.rfind("usage: pritisak", 0), 0u) << show(r.out);
  EXPECT_TRUE(r.files.empty());

  // With anything else on the command line it is refused and touches no file.
  result other = run_pritisak({}, {"--help", "x"});
  // Status 2 marks a refused command line, apart from the 1 of a failed read, and not even the
  // usage text may reach standard output.
  EXPECT_EQ(other.exit_status, 2);
  EXPECT_EQ(other.out, "") << show(other.out);
  EXPECT_TRUE(other.files.empty());
}

}  // namespace
