// A signal that ends the process: every complete record held for the
// console and for the file units is handed over first, no record in part
// and no pending console line end, no report; then the process ends by the
// same signal. The bytes are those of the same run ended normally, cut
// after its last complete record.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "console.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::options;
using harness::result;
using harness::run_body;
using harness::show;
using harness::stream;
using listio::default_output_unit;
using listio::detail::native_handle;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::system_platform;

// 100 records of 20 bytes on unit 10 (out.dat), the first 1024-byte block
// written at the 52nd, and `console_records` on the console.
void write_records(int console_records) {
  listio::open(10, "out.dat");
  for (std::int32_t i = 1; i <= 100; ++i) listio::write_formatted(10, "('record',I12)", i);
  for (std::int32_t i = 1; i <= console_records; ++i) listio::write(default_output_unit, "line", i);
}

// A write to the console, or to a file, that hands the system the first
// half of what it is given (or all of it, as a regular file's write that a
// signal does not interrupt), then gets `pending` while it is under way.
int pending = 0;
bool interrupt_console = false;
bool whole_write = false;
os_error write_then_signal(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  bool interrupted = interrupt_console ? handle == listio::detail::standard_output : handle > 2;
  if (!interrupted || pending == 0) return system_platform().write(handle, bytes, count, done);
  os_error error = system_platform().write(handle, bytes, whole_write ? count : count / 2, done);
  ::raise(pending);
  pending = 0;
  return error;
}

// A handler that is not the default one (a sanitizer's) is left in place.
bool default_action(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

// What a run that writes `console_records` leaves when it ends normally.
result normal_run(stream output, int console_records) {
  options o;
  o.output = output;
  return run_body(o, [console_records] {
    write_records(console_records);
    return 0;
  });
}

// The bytes up to and with the last CR LF within the first `limit`.
std::string complete_records(const std::string& bytes, std::size_t limit) {
  std::size_t end = bytes.rfind("\r\n", limit - 2);
  return end == std::string::npos ? std::string() : bytes.substr(0, end + 2);
}

void expect_ended_by(const result& r, int signal) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.signal, signal);
  // No report (an emulator may add a note of its own on the core dump).
  EXPECT_EQ(harness::count_reports(r.err), 0) << show(r.err);
}

struct ending {
  const char* name;
  int signal;
  void (*end)(int signal);
};

void raise_it(int signal) { ::raise(signal); }
void abort_it(int) { std::abort(); }
void dereference_null(int) { *static_cast<volatile int*>(nullptr) = 1; }

TEST(Signals, HandOverEveryCompleteRecordThenEndTheProcess) {
  const ending endings[] = {
      {"SIGTERM", SIGTERM, raise_it}, {"SIGHUP", SIGHUP, raise_it},
      {"SIGXCPU", SIGXCPU, raise_it}, {"SIGINT", SIGINT, raise_it},
      {"SIGSEGV", SIGSEGV, raise_it}, {"SIGBUS", SIGBUS, raise_it},
      {"abort", SIGABRT, abort_it},   {"a null pointer", SIGSEGV, dereference_null},
  };
  for (stream output : {stream::pipe, stream::file}) {
    const result normal = normal_run(output, 3);
    ASSERT_EQ(normal.exit_status, 0);
    for (const ending& e : endings) {
      SCOPED_TRACE(std::string(e.name) + (output == stream::pipe ? ", output a pipe" : ", output a file"));
      if (!default_action(e.signal)) {
        std::cout << "skipped " << e.name << ": the sanitizer handles it\n";
        continue;
      }
      options o;
      o.output = output;
      result r = run_body(o, [&e] {
        write_records(3);
        e.end(e.signal);
        return 0;
      });
      expect_ended_by(r, e.signal);
      // The console's last line end is still pending: it is not written.
      EXPECT_EQ(show(r.out), show(normal.out.substr(0, normal.out.size() - 2)));
      EXPECT_EQ(show(r.files["out.dat"]), show(normal.files.at("out.dat")));
    }
  }
}

// A console record longer than the room its block lends (here 90000
// characters, a formatted record of 15000 fields) is complete once its
// statement ends: a signal then hands it over whole, its first block and
// the rest, whether standard output is a pipe or a terminal.
TEST(Signals, ALongConsoleRecordIsHandedOverWhole) {
  constexpr std::int32_t fields = 15000;
  std::string record;
  for (std::int32_t k = 1; k <= fields; ++k) record += harness::right(k, 6);
  for (stream output : {stream::pipe, stream::terminal}) {
    SCOPED_TRACE(harness::stream_name(output));
    options o;
    o.output = output;
    result r = run_body(o, [] {
      listio::list<std::int32_t> values;
      values.allocate(fields);
      for (std::int32_t k = 1; k <= fields; ++k) values(k) = k;
      listio::write_formatted(default_output_unit, "(15000I6)", values);
      ::raise(SIGTERM);
      return 0;
    });
    expect_ended_by(r, SIGTERM);
    // Its first blank is line control; the line end is still pending.
    EXPECT_EQ(r.out.size(), record.size() - 1);
    EXPECT_TRUE(r.out == record.substr(1)) << show(r.out.substr(0, 200));
  }
}

TEST(Signals, ASignalDuringAWriteWaitsForItAndHandsOverNoRecordInPart) {
  // Console records of "line" and an 11-column field, 15 bytes and a line
  // end: this many fill more than a block.
  constexpr auto records_past_a_block = static_cast<int>(listio::detail::console_output_block_size / 15);
  // The file's first block is full within the 52nd record: it goes up to
  // the end of the 51st. 3000 console lines are handed over at the end of
  // the body; of more, the first full output block goes when a record
  // passes its end.
  struct interrupted_write {
    const char* name;
    bool console;
    int console_records;
    bool whole = false;
  };
  for (const interrupted_write& w :
       {interrupted_write{"out.dat's first block", false, 3000},
        interrupted_write{"out.dat's first block, written whole", false, 3000, true},
        interrupted_write{"the console at the end", true, 3000},
        interrupted_write{"the console's first full block", true, records_past_a_block}}) {
    SCOPED_TRACE(w.name);
    const result normal = normal_run(stream::pipe, w.console_records);
    ASSERT_EQ(normal.exit_status, 0);
    result r = run_body(options{}, [&w] {
      pending = SIGTERM;
      interrupt_console = w.console;
      whole_write = w.whole;
      platform().write = write_then_signal;
      write_records(w.console_records);
      listio::detail::flush_console();
      return 0;
    });
    expect_ended_by(r, SIGTERM);
    const std::string& file = normal.files.at("out.dat");
    EXPECT_EQ(show(r.files["out.dat"]), show(w.console ? file : complete_records(file, 1024)));
    // The line end pending is not written; the record that fills a block
    // goes whole.
    std::string shown;
    if (w.console)
      shown = normal.out.substr(0, w.console_records == 3000
                                       ? normal.out.size() - 2
                                       : normal.out.find("\r\n", listio::detail::console_output_block_size));
    EXPECT_EQ(r.out.size(), shown.size());
    EXPECT_TRUE(r.out == shown) << show(r.out.substr(0, 200));
  }
}

// A disposition the program set before the run, ignoring the signal or a
// handler of its own, is left in place: the signal then ends nothing.
volatile sig_atomic_t handled = 0;
void own_handler(int, siginfo_t*, void*) { handled = 1; }

TEST(Signals, ADispositionSetBeforeTheRunIsLeftInPlace) {
  struct row {
    const char* name;
    int signal;
    bool ignored;  // else the program's handler with SA_SIGINFO
  };
  // Signals that the harness leaves as the test process has them.
  const row rows[] = {{"SIGXCPU ignored", SIGXCPU, true}, {"SIGBUS handled", SIGBUS, false}};
  const result normal = normal_run(stream::pipe, 3);
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    struct sigaction own {};
    if (c.ignored) {
      own.sa_handler = SIG_IGN;
    } else {
      own.sa_sigaction = own_handler;
      own.sa_flags = SA_SIGINFO;
    }
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(c.signal, &own, &saved), 0);  // the child inherits it
    result r = run_body({}, [&c] {
      write_records(3);
      ::raise(c.signal);
      harness::report("handled", static_cast<int>(handled));
      return 0;
    });
    ::sigaction(c.signal, &saved, nullptr);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("handled"), c.ignored ? 0 : 1);
    EXPECT_EQ(show(r.out), show(normal.out));
    EXPECT_EQ(show(r.files["out.dat"]), show(normal.files.at("out.dat")));
  }
}

}  // namespace
