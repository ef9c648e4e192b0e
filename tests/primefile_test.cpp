// primefile end to end: niz.dat in, the console report and prost.dat out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"

namespace {

using harness::options;
using harness::result;
using harness::right;
using harness::run_program;
using harness::show;

const std::string blanks8(8, ' ');

// The rule of the program, for the small values of these tests: no divisor
// from 2 to v - 1, so everything up to 2 counts.
bool no_divisor(std::int32_t v) {
  for (std::int32_t d = 2; d < v; ++d)
    if (v % d == 0) return false;
  return true;
}

std::string report_line(std::int64_t primes) {
  return "U zadatom nizu od " + blanks8 + "500 brojeva ima " + right(primes, 11) + " prostih brojeva.\r\n";
}

const std::string first_line = "niz ima " + blanks8 + "500 clanova\r\n";
const std::string list_line = "Niz prostih brojeva je:\r\n";

struct outcome {
  std::string console;
  std::string prost;
};

// What a run over these 500 values shows and writes: console integers in
// 11 columns, file records in 4 (asterisks when wider).
outcome expected_for(const std::vector<std::int32_t>& values) {
  std::vector<std::int32_t> primes;
  for (std::int32_t v : values)
    if (no_divisor(v)) primes.push_back(v);
  outcome o{first_line + report_line(static_cast<std::int64_t>(primes.size())) + list_line, ""};
  for (std::int32_t p : primes) {
    o.console += right(p, 11) + "\r\n";
    std::string field = right(p, 4);
    o.prost += (field.size() > 4 ? std::string(4, '*') : field) + "\r\n";
  }
  return o;
}

std::vector<std::int32_t> one_to(std::int32_t n) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

std::string joined(const std::vector<std::int32_t>& values, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += separator;
    text += std::to_string(values[i]);
  }
  return text;
}

result run_with(std::map<std::string, std::string> files, harness::stream output = harness::stream::pipe) {
  options o;
  o.files = std::move(files);
  o.output = output;
  return run_program(o, PRIMEFILE_PATH);
}

std::string read_report(int number) { return harness::unit_report(number, "READ", "niz.dat"); }

TEST(Primefile, OneToFiveHundredInAnyLayout) {
  const std::vector<std::int32_t> values = one_to(500);
  std::string mixed;
  for (std::int32_t v : values) {
    static const char* const separators[] = {" ", "\t", ",", "\n", "\r\n", " , ", "  \t\r\n"};
    mixed += std::to_string(v) + separators[v % 7];
  }
  mixed.erase(mixed.find_last_not_of(" ,\t\r\n") + 1);  // the last record has no line end
  struct layout {
    const char* name;
    std::string text;
    harness::stream output;
  };
  const layout layouts[] = {
      {"one line", joined(values, " ") + "\r\n", harness::stream::pipe},
      {"one per line", joined(values, "\r\n") + "\r\n", harness::stream::pipe},
      {"mixed", mixed, harness::stream::pipe},
      {"one line, output to a file", joined(values, " ") + "\r\n", harness::stream::file},
      {"one line, output to a terminal", joined(values, " ") + "\r\n", harness::stream::terminal},
  };

  const outcome expected = expected_for(values);
  // The figures of the rule, independently of how they were computed above.
  const std::string head = "niz ima " + blanks8 + "500 clanova\r\n" + "U zadatom nizu od " + blanks8 +
                           "500 brojeva ima " + std::string(9, ' ') + "96 prostih brojeva.\r\n" + list_line +
                           std::string(10, ' ') + "1\r\n" + std::string(10, ' ') + "2\r\n";
  ASSERT_EQ(expected.console.substr(0, head.size()), head);
  ASSERT_EQ(expected.console.substr(expected.console.size() - 13), blanks8 + "499\r\n");
  ASSERT_EQ(expected.prost.substr(0, 24), "   1\r\n   2\r\n   3\r\n   5\r\n");
  ASSERT_EQ(expected.prost.size(), 96u * 6);

  for (const layout& l : layouts) {
    SCOPED_TRACE(l.name);
    result r = run_with({{"niz.dat", l.text}}, l.output);
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(show(r.out), show(expected.console));
    std::map<std::string, std::string> files = {
        {"niz.dat", l.text}, {"nizA.dat", ""}, {"prost.dat", expected.prost}};
    EXPECT_EQ(r.files, files);
  }
}

// Values after the 500th are never read, not even converted.
TEST(Primefile, OnlyTheFirst500ValuesAreRead) {
  std::vector<std::int32_t> values = one_to(499);
  std::string text = joined(values, "\n") + "\n500 3.5 abc\n";
  for (int i = 0; i < 100; ++i) text += "7\n";
  values.push_back(500);
  result r = run_with({{"niz.dat", text}});
  const outcome expected = expected_for(values);
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.out), show(expected.console));
  EXPECT_EQ(show(r.files["prost.dat"]), show(expected.prost));
}

// "4/" ends the read at the slash: positions 2 to 500 keep their 0, which
// counts as prime. "500*7" puts 7 in every position.
TEST(Primefile, SlashAndRepeatCount) {
  struct data_case {
    std::string niz;
    std::int32_t first, rest;  // value at position 1, and at 2 to 500
    std::string report;
  };
  const data_case cases[] = {
      {"4/", 4, 0,
       "U zadatom nizu od " + blanks8 + "500 brojeva ima " + blanks8 + "499 prostih brojeva.\r\n"},
      {"500*7\r\n", 7, 7,
       "U zadatom nizu od " + blanks8 + "500 brojeva ima " + blanks8 + "500 prostih brojeva.\r\n"},
  };
  for (const data_case& c : cases) {
    SCOPED_TRACE(c.niz);
    std::vector<std::int32_t> values(500, c.rest);
    values[0] = c.first;
    const outcome expected = expected_for(values);
    result r = run_with({{"niz.dat", c.niz}});
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(show(r.out.substr(0, first_line.size() + c.report.size())), show(first_line + c.report));
    EXPECT_EQ(show(r.out), show(expected.console));
    EXPECT_EQ(show(r.files["prost.dat"]), show(expected.prost));
  }
}

// Records of prost.dat are 4 characters and CR LF, asterisks when the value
// is wider; the console shows every value in full. The old contents of
// prost.dat go with the first record.
TEST(Primefile, RecordsOfFourCharacters) {
  struct values_case {
    std::vector<std::int32_t> primes;  // followed by 4s up to 500 values
    std::string prost;
    std::string listing;
  };
  const values_case cases[] = {
      {{-7, 0, 1, -999, -1000, -12},
       "  -7\r\n   0\r\n   1\r\n-999\r\n****\r\n -12\r\n",
       "         -7\r\n          0\r\n          1\r\n       -999\r\n      -1000\r\n        -12\r\n"},
      {{2, 1009, 10007}, "   2\r\n1009\r\n****\r\n", "          2\r\n       1009\r\n      10007\r\n"},
  };
  for (const values_case& c : cases) {
    SCOPED_TRACE(c.prost);
    std::vector<std::int32_t> values = c.primes;
    values.resize(500, 4);
    result r = run_with({{"niz.dat", joined(values, " ")}, {"prost.dat", std::string(100, 'x') + "\r\n"}});
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(show(r.out), show(first_line + report_line(static_cast<std::int64_t>(c.primes.size())) +
                                list_line + c.listing));
    EXPECT_EQ(show(r.files["prost.dat"]), show(c.prost));
  }
}

// With no prime, no write statement reaches prost.dat: an existing file
// keeps its contents, a missing one is created empty. nizA.dat is never
// written either.
TEST(Primefile, NoPrimeLeavesProstDatAlone) {
  std::vector<std::int32_t> values;
  for (std::int32_t v = 4; values.size() < 500; v += 2) values.push_back(v);
  const std::string niz = joined(values, "\n") + "\n";
  const std::string console = first_line + report_line(0) + list_line;

  result r = run_with({{"niz.dat", niz}, {"prost.dat", "old\r\n"}, {"nizA.dat", "kept\r\n"}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.out), show(console));
  std::map<std::string, std::string> files = {
      {"niz.dat", niz}, {"nizA.dat", "kept\r\n"}, {"prost.dat", "old\r\n"}};
  EXPECT_EQ(r.files, files);

  r = run_with({{"niz.dat", niz}});
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.out), show(console));
  files = {{"niz.dat", niz}, {"nizA.dat", ""}, {"prost.dat", ""}};
  EXPECT_EQ(r.files, files);
}

// A read that fails ends the run before anything is shown; every file has
// been connected by then.
TEST(Primefile, ReadFailuresEndTheRun) {
  const std::string valid_rest = joined(std::vector<std::int32_t>(498, 3), " ");
  struct failure_case {
    const char* name;
    bool has_niz;
    std::string niz;
    bool has_prost;
    int error;
  };
  const failure_case cases[] = {
      {"three values", true, "1 2 3\r\n", true, 6501},
      {"three values, no prost.dat", true, "1 2 3\r\n", false, 6501},
      {"499 values", true, "1 " + valid_rest + "\r\n", true, 6501},
      {"no niz.dat", false, "", false, 6501},
      {"3.5", true, "1 3.5 " + valid_rest, true, 6101},
      {"3000000000", true, "1 3000000000 " + valid_rest, false, 6100},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files;
    if (c.has_niz) files["niz.dat"] = c.niz;
    if (c.has_prost) files["prost.dat"] = "   2\r\n";
    result r = run_with(files);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(show(r.err), show(read_report(c.error)));
    EXPECT_EQ(r.out, "");
    std::map<std::string, std::string> after = {
        {"niz.dat", c.niz}, {"nizA.dat", ""}, {"prost.dat", c.has_prost ? "   2\r\n" : ""}};
    EXPECT_EQ(r.files, after);
  }
}

// prost.dat is written out only when the units close at the end of the run;
// a device full there is reported for the closing, the console line still
// open stays open, and the run keeps its exit status 0.
TEST(Primefile, DeviceFullWhenProstDatIsClosed) {
  const std::vector<std::int32_t> values = one_to(500);
  options o;
  o.files["niz.dat"] = joined(values, " ");
  o.prepare = [](const std::string& dir) {
    std::filesystem::create_symlink("/dev/full", std::filesystem::path(dir) / "prost.dat");
  };
  result r = run_program(o, PRIMEFILE_PATH);
  const std::string console = expected_for(values).console;
  EXPECT_EQ(show(r.err), show(harness::unit_report(6422, "CLOSE", "prost.dat")));
  // A result file that could not be written is a failed run; the console
  // still gets its last line end.
  EXPECT_EQ(show(r.out), show(console));
  EXPECT_EQ(r.exit_status, 1);
}

TEST(Primefile, HelpTouchesNoFile) {
  options o;
  o.args = {"--help"};
  result r = run_program(o, PRIMEFILE_PATH);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.files.empty());
}

}  // namespace
