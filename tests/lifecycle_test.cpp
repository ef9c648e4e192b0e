// The run: its normal end, the end through a run-time error report, the
// reports of each statement kind, the floating-point traps, the closing of
// every unit (also when closing fails) and the interrupt.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "listio/real_store.h"
#include "listio/statements.h"
#include "support/expected_messages.h"

// A body closes the heap just before its fault: the trap's handler may
// neither allocate nor free, as no signal handler may.
namespace {
volatile bool heap_closed = false;  // volatile: kept around the fault, in order

[[noreturn]] void heap_used() {
  static constexpr char note[] = "the heap was used after the fault\n";
  (void)!::write(STDERR_FILENO, note, sizeof note - 1);
  ::_exit(99);
}
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (heap_closed) heap_used();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (heap_closed && p) heap_used();
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::say;
using harness::show;
using harness::stream;
using listio::default_input_unit;
using listio::default_output_unit;

TEST(Lifecycle, EndOfTheRunClosesEveryUnitAndEndsTheConsoleLine) {
  struct row {
    const char* how;
    std::function<int()> finish;
    int exit_status;
  };
  const row rows[] = {
      {"return 0", [] { return 0; }, 0},
      {"return 3", [] { return 3; }, 3},
      {"exit", []() -> int { std::exit(0); }, 0},
      {"end_run by the program",
       [] {
         listio::end_run();
         return 0;
       },
       0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.how);
    result r = run_body({}, [&] {
      listio::open(20, "prost.dat");
      listio::open(30, "nizA.dat");  // created, never written
      listio::write(20, "zapis");
      say("kraj");
      return c.finish();
    });
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out, "kraj\r\n") << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");
    ASSERT_EQ(r.files.count("nizA.dat"), 1u);
    EXPECT_EQ(r.files["nizA.dat"], "");
  }
}

TEST(Lifecycle, FileOutputIsWrittenOutWhenTheRunEndsThroughAReport) {
  result r = run_body({}, [] {
    listio::open(20, "prost.dat");
    listio::write(20, "prvi");
    listio::write(20, "drugi");
    listio::write(20, "treci");
    listio::open(30, "niz.dat");
    std::int32_t value = 0;
    listio::read(30, listio::catch_none, value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6501: READ(niz.dat)\r\n- end of file\r\n") << show(r.err);
  EXPECT_EQ(r.files["prost.dat"], " prvi\r\n drugi\r\n treci\r\n") << show(r.files["prost.dat"]);
}

void write_file(const char* name, const char* text) {
  std::FILE* file = std::fopen(name, "wb");
  std::fputs(text, file);
  std::fclose(file);
}

void write_at_exit() { write_file("atexit.txt", "atexit"); }

struct writes_when_destroyed {
  ~writes_when_destroyed() { write_file("static.txt", "static"); }
};

// The run ends through exit: the program's exit routines and static
// destructors run after the units are closed.
TEST(Lifecycle, TheProgramsExitRoutinesAndStaticDestructorsRunAfterTheEnd) {
  struct row {
    const char* how;
    bool report;
    int exit_status;
  };
  const row rows[] = {{"normal end", false, 0}, {"after a report", true, 1}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.how);
    result r = run_body({}, [&] {
      std::atexit(write_at_exit);
      static writes_when_destroyed destroyed_at_exit;
      listio::open(20, "prost.dat");
      listio::write(20, "zapis");
      say("kraj");
      std::fputs("stdio", stdout);
      std::int32_t value = 0;
      if (c.report) listio::read(30, listio::catch_none, value);  // unit 30 holds nothing: end of file
      return 0;
    });
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(support::count_reports(r.err), c.report ? 1 : 0) << show(r.err);
    // C's standard output is flushed before the console's block goes out.
    EXPECT_EQ(r.out, "stdiokraj\r\n") << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");
    EXPECT_EQ(r.files["atexit.txt"], "atexit");
    EXPECT_EQ(r.files["static.txt"], "static");
  }
}

// With the traps off the program's own arithmetic goes on with infinities
// and NaNs; a result stored through store_real is still checked.
TEST(Traps, SwitchedOffBetweenStatementsLeaveTheProgramsArithmeticAlone) {
  const bool traps = harness::hardware_traps_available();
  result r = run_body({}, [] {
    listio::set_floating_point_traps(false);
    volatile float zero = 0.0f;
    volatile float quotient = 1.0f / zero;
    volatile float minus_one = -1.0f;
    volatile float invalid = std::sqrt(minus_one);
    say(quotient > 3e38f && invalid != invalid ? "silent" : "wrong");
    listio::set_floating_point_traps(true);
    volatile float again = 1.0f / zero;  // reported where the hardware traps
    (void)again;
    volatile double big = 3e38;
    listio::store_real(big * big);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "silent\r\n") << show(r.out);
  EXPECT_EQ(r.err, traps ? "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"
                         : "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n")
      << show(r.err);
}

TEST(Traps, SwitchedOffTheStoredResultIsStillChecked) {
  result r = run_body({}, [] {
    listio::set_floating_point_traps(false);
    volatile double big = 3e38;
    say("pre");
    listio::store_real(big * big);
    say("not reached");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "pre\r\n") << show(r.out);
  EXPECT_EQ(r.err, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n") << show(r.err);
}

// Reports without a unit name; console output written before stays, and its
// line is ended after the report by the end of the run.
TEST(Reports, GeneralAndMathKinds) {
  struct row {
    const char* what;
    std::function<void()> fault;
    const char* report;
    bool needs_hardware_traps = true;  // a fault in the body's own arithmetic
  };
  const row rows[] = {
      {"array allocated twice",
       [] {
         listio::list<float> values;
         values.allocate(3);
         values.allocate(3);
       },
       "\r\nrun-time error F6316\r\n- array is already allocated\r\n", false},
      {"float overflow",
       [] {
         volatile float big = 3e38f;
         volatile float product = big * 10.0f;
         (void)product;
       },
       "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
      {"double result too large for the float it is stored in",
       [] {
         volatile double big = 3e38;
         volatile float product = static_cast<float>(big * 10.0);
         (void)product;
       },
       "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
      {"division by zero",
       [] {
         volatile float zero = 0.0f;
         volatile float quotient = 1.0f / zero;
         (void)quotient;
       },
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      {"invalid operation",
       [] {  // not 0/0, which qemu-ppc reports as a division by zero
         volatile float minus_one = -1.0f;
         volatile float root = std::sqrt(minus_one);
         (void)root;
       },
       "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
  };
  const bool traps = harness::hardware_traps_available();
  for (const row& c : rows) {
    if (c.needs_hardware_traps && !traps) continue;
    SCOPED_TRACE(c.what);
    result r = run_body({}, [&] {
      say("pre");
      c.fault();
      say("not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, "pre\r\n") << show(r.out);
  }
}

// The trap ends the process from its handler: the console's and every
// unit's complete records are handed over around the report, and the
// console line is ended, with no heap and no end of the run (no exit
// routine, no flush of C stdio). A record that a statement was building
// when the fault came is lost.
TEST(Traps, TheHandlerHandsOverTheHeldRecordsWithoutTheHeap) {
  if (!harness::hardware_traps_available()) GTEST_SKIP() << "no floating-point trap on this machine";
  struct row {
    const char* where;
    std::function<void()> begin;
  };
  const row rows[] = {
      {"between statements", [] {}},
      {"in a write statement on the file",
       [] {
         listio::begin_write(20);
         listio::write_integer(201);
       }},
      {"in a write statement on the console",
       [] {
         listio::begin_write(default_output_unit);
         listio::write_text("in part", 7);
       }},
  };
  std::string records;  // 200 records of 6 bytes: the first 170 went out when the 171st filled the buffer
  for (int k = 1; k <= 200; ++k) {
    const std::string digits = std::to_string(k);
    records += std::string(4 - digits.size(), ' ') + digits + "\r\n";
  }
  for (const row& c : rows) {
    SCOPED_TRACE(c.where);
    result r = run_body({}, [&] {
      std::atexit(write_at_exit);
      listio::open(20, "prost.dat");
      for (std::int32_t k = 1; k <= 200; ++k) listio::write_formatted(20, "('',I4)", k);
      say("pre");
      std::fputs("stdio", stdout);  // the program's own buffer
      c.begin();
      heap_closed = true;
      volatile float zero = 0.0f;
      volatile float quotient = 1.0f / zero;
      heap_closed = false;
      return static_cast<int>(quotient);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, support::math_report(6103)) << show(r.err);
    EXPECT_EQ(r.out, "pre\r\n") << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], records) << show(r.files["prost.dat"]);
    EXPECT_EQ(r.files.count("atexit.txt"), 0u);
  }
}

TEST(Reports, UnderflowAndInexactResultsStaySilent) {
  result r = run_body({}, [] {
    volatile float tiny = 1e-30f;
    volatile float square = tiny * tiny;  // below the smallest subnormal: 0
    volatile float third = 1.0f / 3.0f;
    report("square", square == 0.0f ? "0" : "not 0");
    report("third", third > 0.333f && third < 0.334f ? "1/3" : "not 1/3");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.value("square"), "0");
  EXPECT_EQ(r.value("third"), "1/3");
}

// "prost.dat" leads to a full device: its report comes at the end, the
// files after it are still written and the console line is still ended.
TEST(Closing, DeviceFullAtTheEndIsReportedAndTheOtherUnitsStillClose) {
  options o;
  o.prepare = [](const std::string& dir) {
    ASSERT_EQ(::symlink("/dev/full", (dir + "/prost.dat").c_str()), 0);
  };
  result r = run_body(o, [] {
    listio::open(20, "prost.dat");
    listio::write(20, "   2");
    listio::open(30, "drugi.dat");
    listio::write(30, "drugi");
    say("kraj");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6422: CLOSE(prost.dat)\r\n- no space left on the device\r\n")
      << show(r.err);
  EXPECT_EQ(r.out, "kraj\r\n") << show(r.out);
  EXPECT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files["drugi.dat"], " drugi\r\n");
}

// An interrupt ends the process by its default action, with no report and
// no pending console line end; the complete records held are handed over.
TEST(Interrupt, WhileWaitingForInputHandsOverTheHeldRecordsAndEnds) {
  options o;
  o.input = stream::terminal;
  o.dialogue = {{"unesite", "\x03"}};
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    listio::open(20, "prost.dat");
    listio::write(20, "zapis");
    say("unesite");
    std::int32_t n = 0;
    listio::read(default_input_unit, listio::catch_none, n);
    say("not reached");
    return 0;
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.err, "") << show(r.err);
  EXPECT_EQ(r.out, "unesite") << show(r.out);
  ASSERT_EQ(r.files.count("prost.dat"), 1u);
  EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");  // the record was still in the buffer
}

}  // namespace
