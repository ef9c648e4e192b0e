// Console input on the terminal: lines too long for the console buffer,
// control bytes inside a value, a line ending in Ctrl-Z and the end of input
// (Ctrl-D), met at each of primeask's prompts; and the file programs, which
// read no console, left untouched by what is typed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "harness/expect.h"
#include "harness/harness.h"

namespace {

using harness::field;
// Console lines as they reach standard output: a console read ends the open
// line before it waits, so every line shown is followed by CR LF.
using harness::lines;
using harness::options;
using harness::result;
using harness::run_program;
using harness::show;
using harness::stream;
using harness::unit_report;
using harness::primeask::count_prompt;
using harness::primeask::value_prompt;

const std::string too_long = unit_report(6407, "READ", "CON");
const std::string bad_integer = unit_report(6101, "READ", "CON");
const std::string end_of_file = unit_report(6501, "READ", "CON");

// primeask on the shared terminal; answers[i] is typed once prompt i (0 the
// count prompt, then the value prompts) has been shown with its line end.
result run_on_terminal(const std::vector<std::string>& answers) {
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    std::string prompt = i == 0 ? count_prompt : value_prompt(static_cast<int>(i));
    o.dialogue.emplace_back(prompt + "\r\n", answers[i]);
  }
  return run_program(o, PRIMEASK_PATH);
}

struct prompt_case {
  const char* name;
  std::vector<std::string> answers_before;  // answers to the prompts before
};

struct ending_case {
  const char* name;
  std::string typed;
  std::string err;
};

const prompt_case prompts[] = {
    {"CountPrompt", {}},
    {"FirstValuePrompt", {"3\n"}},
    {"LaterValuePrompt", {"3\n", "7\n"}},
};

const ending_case endings[] = {
    {"CtrlDAtLineStart", "\x04", end_of_file},
    {"CtrlZLine", "\x1a\n", end_of_file},
    {"CtrlZLineWithCrLf", "\x1a\r\n", end_of_file},
    {"ValueThenCtrlZ", "7\x1a\n", end_of_file},
    // 131 characters: with its line end one byte more than the 132-byte
    // console buffer holds. A value and blanks, acceptable but for the length.
    {"Line131", "5" + std::string(130, ' ') + "\n", too_long},
    {"Line131WithCrLf", "5" + std::string(130, ' ') + "\r\n", too_long},
    {"Line4000", "5" + std::string(3999, ' ') + "\n", too_long},
    {"StartOfHeadingInValue",
     "1\x01"
     "2\n",
     bad_integer},
    {"EscapeSequence", "\x1b[A\n", bad_integer},
    {"DeleteAfterValue", "4\x7f\n", bad_integer},
};

class ConsoleInputEndsTheRun : public testing::TestWithParam<std::tuple<prompt_case, ending_case>> {};

TEST_P(ConsoleInputEndsTheRun, WithOneReportAfterThePromptsShown) {
  const auto& [prompt, ending] = GetParam();
  std::vector<std::string> answers = prompt.answers_before;
  answers.push_back(ending.typed);
  result r = run_on_terminal(answers);

  std::vector<std::string> shown{count_prompt};
  for (std::size_t i = 1; i <= prompt.answers_before.size(); ++i)
    shown.push_back(value_prompt(static_cast<int>(i)));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, lines(shown)) << show(r.out);
  EXPECT_EQ(r.err, ending.err) << show(r.err);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.files.empty());
}

INSTANTIATE_TEST_SUITE_P(AtEachPrompt, ConsoleInputEndsTheRun,
                         testing::Combine(testing::ValuesIn(prompts), testing::ValuesIn(endings)),
                         [](const testing::TestParamInfo<ConsoleInputEndsTheRun::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST(ConsoleInput, LinesAtTheLimitAndAMidLineCtrlZAreAnswers) {
  struct accepted_case {
    const char* what;
    std::vector<std::string> answers;
    std::vector<std::string> report;  // the lines after the prompts
  } cases[] = {
      {"130 characters and CR LF fill the console buffer exactly",
       {"1" + std::string(129, ' ') + "\r\n", "7" + std::string(129, ' ') + "\r\n"},
       {"U zadatom nizu od " + field(1) + " brojeva ima " + field(1) + " prostih brojeva.",
        "Niz prostih brojeva je:", field(7)}},
      {"130 characters and LF",
       {"1" + std::string(129, ' ') + "\n", "8" + std::string(129, ' ') + "\n"},
       {"U zadatom nizu od " + field(1) + " brojeva ima " + field(0) + " prostih brojeva.",
        "Niz prostih brojeva je:"}},
      {"a Ctrl-Z that does not end the line ends only the digits",
       {"1\x1a"
        "9\n",
        "7\n"},
       {"U zadatom nizu od " + field(1) + " brojeva ima " + field(1) + " prostih brojeva.",
        "Niz prostih brojeva je:", field(7)}},
  };
  for (const accepted_case& c : cases) {
    SCOPED_TRACE(c.what);
    result r = run_on_terminal(c.answers);
    std::vector<std::string> shown{count_prompt, value_prompt(1)};
    shown.insert(shown.end(), c.report.begin(), c.report.end());
    EXPECT_EQ(r.out, lines(shown)) << show(r.out);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.exit_status, 0);
  }
}

std::string example(const std::string& name) {
  std::ifstream f(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(ConsoleInput, FileProgramsLeaveTypedInputAlone) {
  struct program_case {
    const char* path;
    std::map<std::string, std::string> files;
  } cases[] = {
      {POINTSCAN_PATH, {{"ulaz.dat", example("ulaz.dat")}}},
      {PRITISAK_PATH, {{"ro.dat", example("ro.dat")}, {"h.dat", example("h.dat")}}},
      {PRIMEFILE_PATH, {{"niz.dat", example("niz.dat")}}},
  };
  // What a terminal user might have typed ahead: none of it is read.
  const std::string typed = "5" + std::string(3999, ' ') + "\n" +
                            "1\x01"
                            "2\n" +
                            "\x1a\n";
  for (const program_case& c : cases) {
    SCOPED_TRACE(c.path);
    for (const auto& [name, bytes] : c.files) ASSERT_FALSE(bytes.empty()) << name;
    options piped;
    piped.files = c.files;
    result expected = run_program(piped, c.path);
    ASSERT_EQ(expected.exit_status, 0) << show(expected.err);

    options terminal = piped;
    terminal.input = stream::terminal;
    terminal.output = stream::terminal;
    terminal.input_bytes = typed;
    result r = run_program(terminal, c.path);
    EXPECT_EQ(r.out, expected.out) << show(r.out);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.files, expected.files);
  }
}

}  // namespace
