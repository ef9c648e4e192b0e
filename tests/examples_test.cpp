// The example programs of examples/, each run on the input files beside it,
// with its output checked byte for byte.
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/harness.h"

namespace {

using harness::options;
using harness::result;
using harness::show;

// Binary mode hands the bytes over unchanged, so a CR LF in an example file stays a CR LF. A file
// that cannot be opened gives an empty string, not an error here, so it shows up only as wrong
// output in the test that asked for it.
std::string example_file(const std::string& name) {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The map goes from file name to contents; input is what the program reads as its console input,
// empty unless a test gives some.
result run_example(const std::string& path, std::map<std::string, std::string> files,
                   std::string input = "") {
  options o;
  o.files = std::move(files);
  o.input_bytes = std::move(input);
  return harness::run_program(o, path);
}

TEST(Examples, RowSumsFormattedAndListDirected) {
  result r = run_example(ROW_SUMS_PATH, {{"matrix.dat", example_file("matrix.dat")}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "row  1 sum      10\r\n"
            "row  2 sum     100\r\n"
            "row  3 sum       7\r\n"
            "all sums:         10         100           7\r\n")
      << show(r.out);
}

// The same formatted lines of reals go to a file (CR LF) and to a string
// (LF), which the program shows on the console.
TEST(Examples, RealReportIntoAFileAndIntoMemory) {
  result r = run_example(REAL_REPORT_PATH, {{"measurements.dat", example_file("measurements.dat")}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // 1X, then the fields: values F9.4 (98765.4 does not fit), sum F10.3,
  // mean E11.3.
  const std::string lines[] = {
      " " + std::string(21, ' ') + "values" + std::string(7, ' ') + "sum" + std::string(7, ' ') + "mean",
      " "
      "  12.5000"
      "   3.2500"
      "  -0.0004"
      "    15.750"
      "  0.525E+01",
      " "
      "1250.0000"
      "   0.5000"
      "   7.0000"
      "  1257.500"
      "  0.419E+03",
      " "
      "  -3.7500"
      "   0.0000"
      "*********"
      " 98761.648"
      "  0.329E+05",
  };
  // The file takes each record as it is; the console takes the blank of
  // the list-directed record that carries each line as its line control.
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  const std::string& console = file;
  EXPECT_EQ(r.files["report.txt"], file) << show(r.files["report.txt"]);
  EXPECT_EQ(r.out, console) << show(r.out);
}

TEST(Examples, DialogueCatchesBadInputAndTheEndOfInput) {
  struct row {
    const char* what;
    std::string input;
    int exit_status;
    std::string out;
  };
  // One rejected answer prints the complaint and then the question again, so each bad line adds
  // exactly this text to the output.
  const std::string again_6101 =
      "Not a whole number (invalid character in an integer value); again.\r\nHow many points?\r\n";
  const row rows[] = {
      {"the answers of examples/", example_file("dialogue-answers.txt"), 0,
       "How many points?\r\n" + again_6101 + again_6101 + "Taking         42 points.\r\n"},
      {"bad input, then the end of the input", "abc\n", 1,
       "How many points?\r\n" + again_6101 + "No answer: the input has ended.\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = run_example(DIALOGUE_PATH, {}, c.input);
    // The second row expects status 1 with nothing on err: the program itself notices the end of
    // the input and says so on out.
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out) << show(r.out);
  }
}

TEST(Examples, RunTimeArraysSortedAndSquared) {
  result r = run_example(RUN_TIME_ARRAYS_PATH, {{"values.dat", example_file("values.dat")}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.err, "");
  // The label and four values take 7 + 15 + 3 * 16 = 70 columns; a fifth value of 16 would end at
  // column 86, so 100.000000 continues on a second line.
  EXPECT_EQ(r.out,
            "sorted:      -1.000000    5.000000E-01        2.250000        3.500000\r\n"
            "     100.000000\r\n"
            "value      -1.000000 square       1.000000\r\n"
            "value   5.000000E-01 square   2.500000E-01\r\n"
            "value       2.250000 square       5.062500\r\n"
            "value       3.500000 square      12.250000\r\n"
            "value     100.000000 square   10000.000000\r\n")
      << show(r.out);
}

// The size comes from the file itself: 12 values in 4 records make a
// matrix of 4 rows and 3 columns, shown row by row and then, as a table is
// written, column by column.
TEST(Examples, MatrixReportOfAMatrixOfUnknownSize) {
  result r = run_example(MATRIX_REPORT_PATH, {{"grid.dat", example_file("grid.dat")}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "matrix of  4 rows and  3 columns\r\n"
            "row          1 sum       6.750000\r\n"
            "row          2 sum       5.000000\r\n"
            "row          3 sum      17.500000\r\n"
            "row          4 sum       8.500000\r\n"
            "column maxima:      10.000000       11.000000        9.000000\r\n"
            "by columns:       1.500000        4.000000    5.000000E-01       10.000000\r\n"
            "       2.000000       -5.000000        8.000000       11.000000\r\n"
            "       3.250000        6.000000        9.000000      -12.500000\r\n")
      << show(r.out);
}

// A file that holds no matrix, or a value that is no number, is told on
// the console and ends the run with status 1.
TEST(Examples, MatrixReportRefusesWhatIsNoMatrix) {
  struct row {
    const char* grid;
    const char* out;
  };
  const row rows[] = {
      {"1 2 3\r\n4 5\r\n", "grid.dat holds no matrix:          5 values in          2 records\r\n"},
      {"", "grid.dat holds no matrix:          0 values in          0 records\r\n"},
      {"1 2\r\n3 x\r\n", "value          4 is no number (invalid real value)\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(show(c.grid));
    result r = run_example(MATRIX_REPORT_PATH, {{"grid.dat", c.grid}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out) << show(r.out);
  }
}

}  // namespace
