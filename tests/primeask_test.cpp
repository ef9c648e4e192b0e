// primeask end to end: the console dialogue, the prime count and listing,
// and the report that ends the run on bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/expect.h"
#include "harness/harness.h"

namespace {

using harness::field;
using harness::lines;
using harness::options;
using harness::result;
using harness::run_program;
using harness::show;
using harness::stream;
using harness::primeask::count_prompt;
using harness::primeask::value_prompt;

// The tests expect field() to fill 11 columns, so 3 comes out as ten blanks and the digit. The
// blank before it belongs to the sentence. A negative count is printed the same way.
std::string report_line(std::int64_t n, std::int64_t primes) {
  return "U zadatom nizu od " + field(n) + " brojeva ima " + field(primes) + " prostih brojeva.";
}

// The whole output of a run that reads n values and finds `primes`.
std::string dialogue_output(std::int64_t n, const std::vector<std::int64_t>& primes) {
  std::vector<std::string> shown{count_prompt};
  // For a count of 0 or below this loop adds no prompt, yet the report line and the list heading
  // still follow.
  for (int i = 1; i <= n; ++i) shown.push_back(value_prompt(i));
  shown.push_back(report_line(n, static_cast<std::int64_t>(primes.size())));
  shown.push_back("Niz prostih brojeva je:");
  // The list follows input order and keeps repeats, so callers pass the primes as typed, not
  // sorted.
  for (std::int64_t p : primes) shown.push_back(field(p));
  return lines(shown);
}

result run_piped(const std::string& input) {
  options o;
  o.input_bytes = input;
  return run_program(o, PRIMEASK_PATH);
}

// The report of a failing console read.
std::string report(int number) { return harness::unit_report(number, "READ", "CON"); }

// Three values answered, two of them prime.
const std::string three_values_out =
    "Koliko clanova zelite u nizu?\r\n"
    "unesite          1. clan niza\r\n"
    "unesite          2. clan niza\r\n"
    "unesite          3. clan niza\r\n"
    "U zadatom nizu od           3 brojeva ima           2 prostih brojeva.\r\n"
    "Niz prostih brojeva je:\r\n"
    "          7\r\n"
    "          1\r\n";

// The expected text is spelled out by hand rather than built with dialogue_output, so the column
// widths are checked without relying on field or value_prompt.
TEST(Primeask, ThreeValuesThroughPipes) {
  result r = run_piped("3\n7\n8\n1\n");
  EXPECT_EQ(r.out, three_values_out) << show(r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.files.empty());
}

TEST(Primeask, ThreeValuesOnTheTerminal) {
  // Each answer is typed only once its prompt's line end has arrived: the
  // program must end the prompt line before it waits.
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  // Each pair holds the output to wait for and the answer then typed. One answer ends in CR LF and
  // must still be read as a plain 7.
  o.dialogue = {
      {"Koliko clanova zelite u nizu?\r\n", "3\n"},
      {"unesite          1. clan niza\r\n", "7\r\n"},
      {"unesite          2. clan niza\r\n", "8\n"},
      {"unesite          3. clan niza\r\n", "1\n"},
  };
  result r = run_program(o, PRIMEASK_PATH);
  EXPECT_EQ(r.out, three_values_out) << show(r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Primeask, CountsAndListsPrimes) {
  struct primeask_case {
    const char* what;
    std::string input;
    std::int64_t n;
    std::vector<std::int64_t> primes;
  } cases[] = {
      {"no values", "0\n", 0, {}},
      {"a negative count reads nothing", "-3\n", -3, {}},
      {"4 and 9 are not prime", "5\n1\n2\n3\n4\n9\n", 5, {1, 2, 3}},
      {"zero and negatives count as prime", "2\n0\n-7\n", 2, {0, -7}},
      {"a repeated prime is listed each time", "2\n7\n7\n", 2, {7, 7}},
      {"the largest integer", "1\n2147483647\n", 1, {2147483647}},
      {"the largest integer less one", "1\n2147483646\n", 1, {}},
      {"the two most negative values", "2\n-2147483648\n-2147483647\n", 2, {-2147483648LL, -2147483647}},
      {"the rest of the count line is dropped", "5 6\n10\n11\n12\n13\n14\n", 5, {11, 13}},
      {"an empty line is no answer", "\n2\n\n3\n4\n", 2, {3}},
      {"a slash leaves the value at 0", "2\n/\n4\n", 2, {0}},
      {"values typed after the first are dropped", "2\n4 5\n6 7\n", 2, {}},
      {"CR LF line ends", "2\r\n3\r\n5\r\n", 2, {3, 5}},
  };
  // The whole output is compared, so a value prompt repeated after an empty line would fail too.
  // After "5 6" the 6 is dropped and 10 to 14 are read, which leaves 11 and 13. From "4 5" and "6
  // 7" only 4 and 6 are taken, so the list stays empty.
  for (const primeask_case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", input " + show(c.input));
    result r = run_piped(c.input);
    EXPECT_EQ(r.out, dialogue_output(c.n, c.primes)) << show(r.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

TEST(Primeask, ReadsMoreValuesThanTheOriginalList) {
  // 1 to 1500: the 239 primes up to 1500 and the value 1.
  std::string input = "1500\n";
  for (int v = 1; v <= 1500; ++v) input += std::to_string(v) + "\n";
  std::vector<std::int64_t> primes;
  for (int v = 1; v <= 1500; ++v) {
    // 1 stays prime because d * d <= v is false at once, in line with the rule that values below 2
    // count.
    bool prime = true;
    for (int d = 2; d * d <= v; ++d)
      if (v % d == 0) prime = false;
    if (prime) primes.push_back(v);
  }
  // Confirms the expected list before the program runs, so a slip in the loop above is not blamed
  // on primeask.
  ASSERT_EQ(primes.size(), 240u);
  result r = run_piped(input);
  const std::string expected = dialogue_output(1500, primes);
  // Finds the first differing byte. If one text is a prefix of the other, the count stops at the
  // shorter length, which substr still accepts. A failure then shows 80 bytes of each text instead
  // of 1500 prompts.
  std::size_t same = 0;
  while (same < r.out.size() && same < expected.size() && r.out[same] == expected[same]) ++same;
  EXPECT_TRUE(r.out == expected) << "first difference at byte " << same << ": "
                                 << show(r.out.substr(same, 80)) << " instead of "
                                 << show(expected.substr(same, 80));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// The reports expected are 6101 for text that is not an integer, 6100 for an integer outside 32
// bits (2147483648 is one too large) and 6501 for input that ends early. In "3\n\n\n" the empty
// lines are no answers, so the run ends with only the first value prompt shown.
TEST(Primeask, BadInputEndsTheRunWithAReport) {
  struct failing_case {
    std::string input;
    int prompts_shown;  // value prompts written before the failing read
    std::string err;
  } cases[] = {
      {"abc\n", 0, report(6101)},
      {"2\n7\n2.5\n", 2, report(6101)},
      {"2147483648\n", 0, report(6100)},
      {"1\n-2147483649\n", 1, report(6100)},
      {"", 0, report(6501)},
      {"2\n7\n", 2, report(6501)},
      {"3\n\n\n", 1, report(6501)},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(show(c.input));
    result r = run_piped(c.input);
    // Output must stop at the prompt of the failing read, with no report line or list heading
    // after it.
    std::vector<std::string> shown{count_prompt};
    for (int i = 1; i <= c.prompts_shown; ++i) shown.push_back(value_prompt(i));
    EXPECT_EQ(r.out, lines(shown)) << show(r.out);
    EXPECT_EQ(r.err, c.err) << show(r.err);
    EXPECT_EQ(r.exit_status, 1);
  }
}

TEST(Primeask, EndOfTerminalInputEndsTheRun) {
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  // "\x04" is the terminal's end-of-file character. Typed at the start of a line it makes the read
  // return no bytes, so the report is the same 6501 as for an exhausted pipe.
  o.dialogue = {{"Koliko clanova zelite u nizu?\r\n", "1\n"}, {"unesite          1. clan niza\r\n", "\x04"}};
  result r = run_program(o, PRIMEASK_PATH);
  EXPECT_EQ(r.out, "Koliko clanova zelite u nizu?\r\nunesite          1. clan niza\r\n") << show(r.out);
  EXPECT_EQ(r.err, report(6501)) << show(r.err);
  EXPECT_EQ(r.exit_status, 1);
}

TEST(Primeask, HelpPrintsUsageAndReadsNothing) {
  options o;
  o.args = {"--help"};
  // Valid answers are on offer, so a run that went on to the dialogue would print its first prompt
  // and fail the search for "Koliko" below.
  o.input_bytes = "3\n7\n8\n1\n";
  result r = run_program(o, PRIMEASK_PATH);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.rfind("usage: primeask", 0), 0u) << show(r.out);
  EXPECT_EQ(r.out.find("Koliko"), std::string::npos) << show(r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.files.empty());
}

}  // namespace
