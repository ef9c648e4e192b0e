// The library misused from C++: every misuse ends in a report or works, and
// never in a crash, a hang or lost file output.
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "listio/statements.h"
#include "support/expected_messages.h"

namespace {

using harness::options;
using harness::result;
using harness::show;

result run_probe(const std::string& misuse, const std::string& input = "") {
  options o;
  o.args = {misuse};
  o.input_bytes = input;
  o.timeout_ms = 10000;
  return harness::run_program(o, MISUSE_PROBE_PATH);
}

std::string general(int number, const std::string& message) {
  return "\r\nrun-time error F" + std::to_string(number) + "\r\n- " + message + "\r\n";
}

std::string unit_report(int number, const std::string& kind, const std::string& unit,
                        const std::string& message) {
  return "\r\nrun-time error F" + std::to_string(number) + ": " + kind + "(" + unit + ")\r\n- " + message +
         "\r\n";
}

TEST(Misuse, EachEndsInItsReport) {
  struct row {
    const char* misuse;
    std::string report;
  };
  const row rows[] = {
      {"rank-3", general(6772, "no memory for the array")},
      {"rank-0", general(6772, "no memory for the array")},
      {"null-bounds", general(6772, "no memory for the array")},
      {"extent-overflow", general(6772, "no memory for the array")},
      {"null-text", unit_report(6412, "WRITE", "CON", "invalid file name or argument")},
      {"null-elements", unit_report(6412, "WRITE", "CON", "invalid file name or argument")},
      {"null-format", unit_report(6412, "WRITE", "CON", "invalid file name or argument")},
      {"null-name", unit_report(6412, "OPEN", "", "invalid file name or argument")},
      {"null-item", unit_report(6412, "READ", "CON", "invalid file name or argument")},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.misuse);
    result r = run_probe(c.misuse);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, "") << show(r.out);
  }
}

// Each misuse of the statement protocol ends the run with its one report;
// the records written before stay written.
TEST(Misuse, TheStatementProtocolMisusedEndsTheRunWithOneReport) {
  struct row {
    const char* misuse;
    std::string report;
  };
  const std::string in_progress = "a statement began while another is in progress";
  const std::string not_begun = "an item or the end of a statement that was not begun";
  const row rows[] = {
      // The statement in progress is named, and the call of no statement by its kind.
      {"begin-in-progress", unit_report(6450, "WRITE", "CON", in_progress)},
      {"open-in-progress", unit_report(6450, "READ", "CON", in_progress)},
      {"item-without-statement", unit_report(6451, "WRITE", "", not_begun)},
      {"end-without-statement", unit_report(6451, "READ", "", not_begun)},
      {"second-thread", support::general_report(6452)},
      {"run-inside-run", support::general_report(6453)},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.misuse);
    result r = run_probe(std::string("protocol:") + c.misuse);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, "shown\r\n") << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n") << show(r.files["prost.dat"]);
  }
}

TEST(Misuse, AnExceptionFromTheBodyEndsTheRunWithFilesWrittenOut) {
  struct row {
    const char* misuse;
    std::string report;
  };
  const row rows[] = {
      {"exception", general(6999, "the program ended by an exception it did not handle")},
      {"bad-alloc", general(6700, "no memory for the unit")},
      {"foreign-exception", general(6999, "the program ended by an exception it did not handle")},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.misuse);
    result r = run_probe(c.misuse);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");
  }
}

TEST(Misuse, TheLargestExtentIsHeld) {
  result r = run_probe("largest-extent");
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, " 2147483647\r\n") << show(r.out);
}

// Traps turned off before it stay off; a second start does nothing.
TEST(Misuse, TheFirstStatementStartsTheRun) {
  struct row {
    const char* misuse;
    std::string out;
    std::string file;  // prost.dat
  };
  const row rows[] = {
      {"before-start", "early\r\n", ""},
      {"read-before-start", std::string(10, ' ') + "5\r\n", ""},
      {"traps-off-before-start", std::string(7, ' ') + "Infinity\r\n", ""},
      {"start-in-the-run", "", " a\r\n b\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.misuse);
    result r = run_probe(c.misuse, "5\n");
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out, c.out) << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], c.file) << show(r.files["prost.dat"]);
  }
}

TEST(Misuse, StdioOutputFromBeforeTheRunComesFirst) {
  result r = run_probe("printf-first");
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "from stdio\nfrom the library\r\n") << show(r.out);
}

// The report names the statement that came too late. It comes from an exit
// routine, where exit is under way: the statement does nothing, and the exit
// status stays the one the program gave to exit. An error raised there
// cannot end the run any more: the process ends at once with status 1. A
// statement after end_run, with no exit under way, ends the process.
TEST(Misuse, AStatementAfterTheEndOfTheRunIsReported) {
  struct row {
    const char* misuse;
    std::string report;
    int status;
  };
  const std::string not_connected = "unit is not connected";
  const row rows[] = {
      {"after-the-end", unit_report(6419, "WRITE", "", not_connected), 0},
      {"open-after-the-end", unit_report(6419, "OPEN", "", not_connected), 0},
      {"formatted-after-the-end", unit_report(6419, "WRITE", "", not_connected), 0},
      // The statement that exit cut off is reported, then the one after the end.
      {"after-a-statement-cut-off",
       unit_report(6454, "WRITE", "CON", "a statement was begun and not ended") +
           unit_report(6419, "WRITE", "", not_connected),
       0},
      {"raise-after-the-end", unit_report(6419, "READ", "", not_connected), 1},
      {"element-after-the-end", general(6419, not_connected), 1},
      {"after-end-run", unit_report(6419, "WRITE", "", not_connected), 1},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.misuse);
    result r = run_probe(c.misuse);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, "in the run\r\n") << show(r.out);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.files.count("late.dat"), 0u);
  }
}

}  // namespace

namespace {

// raise_error called by a program: the kind it names decides the letter and
// the context; a message replaces the standard text.
TEST(RaiseError, FromTheProgramReportsAndEndsTheRun) {
  struct row {
    const char* what;
    std::function<void()> raise;
    std::string report;
  };
  const row rows[] = {
      {"read kind, standard text", [] { listio::raise_error(6501, listio::statement_kind::read); },
       unit_report(6501, "READ", "", "end of file")},
      {"own message", [] { listio::raise_error(6422, listio::statement_kind::write, "disk gone"); },
       unit_report(6422, "WRITE", "", "disk gone")},
      {"an empty message", [] { listio::raise_error(6422, listio::statement_kind::write, ""); },
       "\r\nrun-time error F6422: WRITE()\r\n\r\n"},
      {"own message inside a write statement",
       [] {
         listio::open(20, "prost.dat");
         listio::begin_write(20);
         listio::write_integer(1);
         listio::raise_error(6422, listio::statement_kind::write, "disk gone");
       },
       unit_report(6422, "WRITE", "prost.dat", "disk gone")},
      {"general kind", [] { listio::raise_error(6772, listio::statement_kind::general); },
       general(6772, "no memory for the array")},
      {"a number without a text", [] { listio::raise_error(6123, listio::statement_kind::general); },
       general(6123, "run-time error")},
      {"math kind", [] { listio::raise_error(6104, listio::statement_kind::math); },
       "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
      {"math kind, unknown fault", [] { listio::raise_error(6105, listio::statement_kind::math); },
       "\r\nrun-time error M6105: MATH\r\n- floating-point error\r\n"},
      // Inside a read statement that catches everything the condition goes
      // back to the statement, which the program has left: the run ends.
      {"inside a catching read",
       [] {
         listio::begin_read(listio::default_input_unit, listio::catch_all);
         listio::raise_error(6101, listio::statement_kind::read);
       },
       general(6101, "invalid character in an integer value")},
      // Its catch flags end with it: between statements nothing is caught.
      {"after a catching read has ended",
       [] {
         listio::begin_read(listio::default_input_unit, listio::catch_all);
         listio::end_read();
         listio::raise_error(6501, listio::statement_kind::read);
       },
       unit_report(6501, "READ", "", "end of file")},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = harness::run_body({}, [&] {
      listio::write(listio::default_output_unit, "pre");
      c.raise();
      listio::write(listio::default_output_unit, "not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, "pre\r\n") << show(r.out);
  }
}

}  // namespace

namespace {

// A program that catches what raise_error throws inside a catching read goes
// on: the statement's further calls return the caught status, and the
// statements after it work as before.
TEST(RaiseError, CaughtByTheStatementReachesTheProgramAsCaughtError) {
  struct row {
    const char* what;
    int number;
    int status;  // what the statement's further calls return
  };
  const row rows[] = {
      {"an error", 6101, 6101},
      {"the end of the file", 6501, -1},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = harness::run_body({}, [&] {
      listio::begin_read(listio::default_input_unit, listio::catch_all);
      int thrown = 0;
      try {
        listio::raise_error(c.number, listio::statement_kind::read);
      } catch (const listio::caught_error& error) {
        thrown = error.number();
      }
      std::int32_t item = 7;
      const int item_status = listio::read_integer(&item);
      const int end_status = listio::end_read();
      listio::write(listio::default_output_unit, thrown, item_status, end_status, item);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "") << show(r.err);
    // Each integer right-justified in 11 columns, after a blank of its own
    // but the first, whose blank leads the record and is taken as line control.
    std::string record;
    for (int value : {c.number, c.status, c.status, 7}) {
      const std::string digits = std::to_string(value);
      record += std::string(record.empty() ? 11 - digits.size() : 12 - digits.size(), ' ') + digits;
    }
    EXPECT_EQ(r.out, record + "\r\n") << show(r.out);
  }
}

}  // namespace
