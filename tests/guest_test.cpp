// The library in its caller's program: the program's own exceptions inside
// a statement, statements from several threads, a statement left
// unfinished, the floating-point environment of a run that a statement
// started, and C stdio beside the console.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "listio/statements.h"
#include "support/expected_messages.h"

namespace {

using harness::options;
using harness::result;
using harness::run_body;
using harness::show;
using listio::default_output_unit;
using support::general_report;
using support::unit_report;

result run_guest(const std::string& name) {
  options o;
  o.args = {name};
  o.timeout_ms = 10000;
  return harness::run_program(o, GUEST_PROBE_PATH);
}

// A text item whose conversion throws, as a caller's own type may.
struct refusing_text {
  operator std::string_view() const {
    throw std::runtime_error("no text");
  }  // NOLINT(google-explicit-constructor)
};

// The exception goes on unchanged and ends its statement: the record so far
// is dropped, and the unit takes the next statement as if the failed one
// had not begun.
TEST(ProgramExceptions, LeaveAWriteStatementDroppingItsRecord) {
  for (const std::int32_t unit : {20, default_output_unit}) {
    SCOPED_TRACE(unit);
    result r = run_body({}, [unit] {
      listio::open(20, "prost.dat");
      listio::write(unit, "first");
      try {
        listio::write(unit, "dropped", 7, refusing_text{});
        harness::report("thrown", "no");
      } catch (const std::runtime_error& e) {
        harness::report("thrown", e.what());
      }
      harness::report("status", listio::write(unit, "next"));
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.value("thrown"), "no text");
    EXPECT_EQ(r.value("status"), 0);
    if (unit == 20)
      EXPECT_EQ(r.files["prost.dat"], " first\r\n next\r\n") << show(r.files["prost.dat"]);
    else
      EXPECT_EQ(r.out, "first\r\nnext\r\n") << show(r.out);
  }
}

// Made call by call, a read statement that the program's exception leaves
// is ended with abandon_statement; its unit stays where the statement left
// it, as after a caught failure.
TEST(ProgramExceptions, AnAbandonedReadLeavesItsUnitWhereItStood) {
  options o;
  o.files["ulaz.dat"] = "1 2\r\n3 4\r\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t first = 0;
    try {
      listio::begin_read(10, listio::catch_none);
      listio::read_integer(&first);
      throw std::runtime_error("the program's own");
    } catch (const std::runtime_error&) {
      listio::abandon_statement();
    }
    listio::abandon_statement();  // none in progress: nothing to do
    std::int32_t second = 0, third = 0;
    harness::report("status", listio::read(10, listio::catch_none, second, third));
    harness::report("values",
                    std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), 0);
  EXPECT_EQ(r.value("values"), "1 2 3");
}

// A statement begun and not ended when the run ends is reported once,
// naming it; its record is dropped and every other unit is written out.
// The program's own exit status stands; a statement already over (caught)
// is not reported.
TEST(UnfinishedStatement, IsReportedAsTheRunEnds) {
  struct row {
    const char* how;
    std::function<result()> run;
    int exit_status;
  };
  auto body = [] {
    listio::open(20, "prost.dat");
    listio::open(30, "drugi.dat");
    listio::write(20, "zapis");
    listio::write(30, "drugi");
    listio::begin_write(20);
    listio::write_text("lost", 4);
  };
  const row rows[] = {
      {"the body returns", [&] { return run_body({}, [&] { return body(), 0; }); }, 1},
      {"the body calls exit", [&] { return run_body({}, [&] { return body(), std::exit(4), 0; }); }, 4},
      {"main returns, no run", [] { return run_guest("unfinished"); }, 0},
      {"exit, no run", [] { return run_guest("unfinished-then-exit"); }, 3},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.how);
    result r = c.run();
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, unit_report(6454, "WRITE", "prost.dat")) << show(r.err);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n") << show(r.files["prost.dat"]);
    EXPECT_EQ(r.files["drugi.dat"], " drugi\r\n") << show(r.files["drugi.dat"]);
  }
}

TEST(UnfinishedStatement, OneOverAtACaughtStatusIsNotReported) {
  result r = run_body({}, [] {
    listio::open(10, "prazan.dat");
    std::int32_t value = 0;
    listio::begin_read(10, listio::catch_end);
    harness::report("status", listio::read_integer(&value));
    return 0;  // the caught end of the file ended the statement
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "") << show(r.err);
  EXPECT_EQ(r.value("status"), -1);
}

// A second thread's statement while the first holds its own: one report,
// however many calls each thread goes on making.
TEST(Threads, OneReportWhateverTheThreadsDo) {
  result r = run_body({}, []() -> int {
    listio::open(20, "prost.dat");
    listio::write(20, "zapis");
    listio::begin_write(20);
    std::thread other([] {
      for (;;) listio::write(default_output_unit, "from the other thread");
    });
    for (;;) listio::write_text("held", 4);  // until the other thread's report ends the process
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, general_report(6452)) << show(r.err);
  EXPECT_EQ(r.files["prost.dat"].rfind(" zapis\r\n", 0), 0u) << show(r.files["prost.dat"].substr(0, 100));
}

// An item or end call from a thread that did not begin the statement.
TEST(Threads, AnotherThreadsItemOrEndIsMisuse) {
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"item", [] { listio::write_integer(5); }},
      {"end", [] { listio::end_write(); }},
  };
  for (const auto& [what, call] : rows) {
    SCOPED_TRACE(what);
    result r = run_body({}, [&call = call] {
      listio::write(default_output_unit, "shown");
      listio::begin_write(default_output_unit);
      listio::write_text("held", 4);
      std::thread other(call);
      other.join();
      harness::report("reached", "yes");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6451, "WRITE", "")) << show(r.err);
    EXPECT_FALSE(r.value("reached").present);
    EXPECT_EQ(r.out, "shown\r\n") << show(r.out);
  }
}

// Once the body returns, a thread that goes on making statements gets 6419
// from each at once: nothing written, nothing reported, no wait.
TEST(Threads, AfterTheEndAnotherThreadsCallsReturnAtOnce) {
  result r = run_body({}, [] {
    std::thread([] {
      for (;;) {
        const int status = listio::write(default_output_unit, "worker");
        if (status != 0) harness::report("worker status", status);
        if (status != 0) break;
      }
      for (;;) listio::write(default_output_unit, "worker");  // until the process ends
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "") << show(r.err);
  // (The worker's statement under way as the run ended may leave a torn
  // last line: only its first line is certain.)
  EXPECT_EQ(r.out.rfind("worker\r\n", 0), 0u) << show(r.out.substr(0, 200));
}

// A run that a statement starts leaves the floating-point environment as
// the program has it: its rounding and no traps; asked for first, the
// traps are armed.
TEST(ImplicitStart, LeavesTheArithmeticToTheProgram) {
  result r = run_guest("arithmetic-left-alone");
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "started\r\nrounding kept, overflow gave infinity\r\n") << show(r.out);
  if (!harness::hardware_traps_available()) return;
  r = run_guest("traps-asked-for");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "started\r\n") << show(r.out);
  EXPECT_EQ(r.err, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n") << show(r.err);
}

// C's standard output is flushed before each console block goes out, so
// what printf wrote before a console record comes before it on a pipe.
TEST(ConsoleAndStdio, PrintfBeforeAConsoleStatementComesFirst) {
  result r = run_body({}, [] {
    listio::write(default_output_unit, "one");
    std::printf("from printf\n");
    listio::write(default_output_unit, "two");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "from printf\none\r\ntwo\r\n") << show(r.out);
}

// A strict order: the console flushed before the program's own output. The
// open line's end stays pending, and comes with the next record.
TEST(ConsoleAndStdio, FlushedFirstTheConsoleKeepsItsPlace) {
  result r = run_body({}, [] {
    listio::write(default_output_unit, "one");
    listio::flush(default_output_unit);
    std::printf("from printf\n");
    listio::write(default_output_unit, "two");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "onefrom printf\n\r\ntwo\r\n") << show(r.out);
}

// Any callable is a body: a function, a std::function, a mutable lambda.
TEST(RunBody, AnyCallableThatReturnsTheStatus) {
  for (const char* body : {"run-function", "run-std-function", "run-mutable-lambda"}) {
    SCOPED_TRACE(body);
    result r = run_guest(body);
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.out, "from the body\r\n") << show(r.out);
  }
}

}  // namespace
