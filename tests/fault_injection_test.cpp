// Failures of the system calls, put in through the platform table inside the
// child: each must end in its run-time error report, byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "connection.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::cat;
using harness::number;
using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::say;
using harness::show;
using harness::stream;
using harness::unit_report;
using listio::default_input_unit;
using listio::default_output_unit;
using listio::detail::platform;
using listio::detail::platform_calls;
using listio::detail::system_platform;

using listio::detail::file_identity;
using listio::detail::file_offset;
using listio::detail::native_handle;
using listio::detail::open_access;
using listio::detail::open_creation;
using listio::detail::os_error;

// Fault settings, set in the child before the fault is put in.
os_error fault = os_error::none;
int calls_before_fault = 0;         // calls that go through before the fault starts
std::vector<os_error> open_errors;  // of each failing open, in call order
std::size_t open_call = 0;

os_error open_failing(const char* path, open_access access, open_creation creation, native_handle* handle);

void fail_opens(std::vector<os_error> errors) {
  open_errors = std::move(errors);
  open_call = 0;
  platform().open = open_failing;
}
int faulty_handles[8];
int faulty_count = 0;

bool standard_stream(int handle) { return handle >= 0 && handle <= 2; }

bool faulty(int handle) {
  for (int i = 0; i < faulty_count; ++i)
    if (faulty_handles[i] == handle) return true;
  return false;
}

// Each open attempt reports its access mode.
os_error open_failing(const char* path, open_access access, open_creation creation, native_handle* handle) {
  report("open", access == open_access::read_write ? "rw" : access == open_access::read_only ? "ro" : "wo");
  if (open_call < open_errors.size()) return open_errors[open_call++];
  return system_platform().open(path, access, creation, handle);
}

// Opens of names starting with "x" give handles whose writes fail.
os_error open_marking(const char* path, open_access access, open_creation creation, native_handle* handle) {
  os_error error = system_platform().open(path, access, creation, handle);
  if (error == os_error::none && path[0] == 'x') faulty_handles[faulty_count++] = *handle;
  return error;
}

os_error write_failing(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  if (standard_stream(handle)) return system_platform().write(handle, bytes, count, done);
  return fault;
}

os_error write_failing_marked(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  if (!faulty(handle)) return system_platform().write(handle, bytes, count, done);
  return os_error::no_space;
}

os_error read_failing_later(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  if (standard_stream(handle) || calls_before_fault-- > 0)
    return system_platform().read(handle, bytes, count, done);
  return os_error::other;
}

os_error seek_failing(native_handle handle, file_offset offset) {
  if (standard_stream(handle)) return system_platform().seek(handle, offset);
  return os_error::other;
}

os_error truncate_failing(native_handle, file_offset) { return fault; }

os_error close_failing(native_handle handle) {
  if (standard_stream(handle)) return system_platform().close(handle);
  return os_error::other;
}

os_error identify_failing(native_handle, file_identity*) { return os_error::other; }

bool never_terminal(native_handle) { return false; }

TEST(OpenFaults, EachErrorClassHasItsNumber) {
  struct row {
    std::vector<os_error> errors;  // of the attempts in order
    int number;
  };
  const row rows[] = {
      {{os_error::access_denied, os_error::access_denied, os_error::access_denied}, 6414},
      {{os_error::access_denied, os_error::access_denied, os_error::other},
       6415},  // the last attempt decides
      {{os_error::not_found, os_error::not_found, os_error::not_found}, 6416},
      {{os_error::too_many_files, os_error::too_many_files, os_error::too_many_files}, 6417},
      {{os_error::invalid_name, os_error::invalid_name, os_error::invalid_name}, 6412},
      {{os_error::no_memory, os_error::no_memory, os_error::no_memory}, 6700},
      {{os_error::other, os_error::other, os_error::other}, 6415},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.number);
    options o;
    o.files["ulaz.dat"] = "5\n";
    result r = run_body(o, [&] {
      fail_opens(c.errors);
      listio::open(10, "ulaz.dat");
      say("not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(c.number, "OPEN", "ulaz.dat")) << show(r.err);
    if (c.errors[0] == os_error::access_denied) {
      EXPECT_EQ(r.values("open"), (std::vector<std::string>{"rw", "ro", "wo"}));  // both retries were made
    }
  }
}

TEST(OpenFaults, RefusedReadingAndWritingFallsBackToOneDirection) {
  options o;
  o.files["ulaz.dat"] = "5\n";
  o.files["prost.dat"] = "stari\r\n";
  result r = run_body(o, [] {
    fail_opens({os_error::access_denied});
    listio::open(10, "ulaz.dat");  // read only
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    fail_opens({os_error::access_denied, os_error::access_denied});
    listio::open(20, "prost.dat");  // write only
    listio::write(20, "novi");
    report("value", value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("open"), (std::vector<std::string>{"rw", "ro", "rw", "ro", "wo"}));
  EXPECT_EQ(r.value("value"), 5);
  EXPECT_EQ(r.files["prost.dat"], " novi\r\n");
  EXPECT_EQ(r.files["ulaz.dat"], "5\n");
}

// A file that another process creates between the open of an existing file
// and the creation is opened as it stands: it is not taken as created, and
// its records are read.
TEST(OpenFaults, FileCreatedMeanwhileIsOpenedAsItStands) {
  options o;
  o.files["ulaz.dat"] = "5\n";
  result r = run_body(o, [] {
    fail_opens({os_error::not_found, os_error::exists});
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    report("status", listio::read(10, listio::catch_all, value));
    report("value", value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("open"), (std::vector<std::string>{"rw", "rw", "rw"}));
  EXPECT_EQ(r.value("status"), 0);
  EXPECT_EQ(r.value("value"), 5);
  EXPECT_EQ(r.files["ulaz.dat"], "5\n");
}

TEST(OpenFaults, IdentifyingTheFileFails) {
  result r = run_body({}, [] {
    platform().identify = identify_failing;
    listio::open(10, "ulaz.dat");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6413, "OPEN", "ulaz.dat")) << show(r.err);  // it may be connected already
}

// A failed block write in a statement (the 20th record fills the buffer) or
// when the buffer is written out at the end of the run.
TEST(WriteFaults, EachErrorClassHasItsNumber) {
  struct row {
    os_error error;
    int number;
  };
  const row rows[] = {
      {os_error::no_space, 6422},
      {os_error::access_denied, 6421},
      {os_error::other, 6423},
  };
  for (const row& c : rows) {
    for (int records : {20, 1}) {
      SCOPED_TRACE(number(c.number) + " after " + number(records) + " records");
      result r = run_body({}, [&] {
        listio::open(20, "prost.dat");
        fault = c.error;
        platform().write = write_failing;
        for (int i = 0; i < records; ++i) listio::write(20, std::string(50, 'a'));
        say("kraj");
        return 0;
      });
      const std::string report = unit_report(c.number, records == 1 ? "CLOSE" : "WRITE", "prost.dat");
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.err, report) << show(r.err);
      EXPECT_EQ(r.out, records == 1 ? "kraj\r\n" : "") << show(r.out);
    }
  }
}

// "xa.dat" and "xc.dat" cannot be written: both are attempted in slot order
// and "b.dat" between them still gets its record.
TEST(WriteFaults, DeviceFullForTwoFilesAtTheEnd) {
  result r = run_body({}, [] {
    platform().open = open_marking;
    platform().write = write_failing_marked;
    listio::open(20, "xa.dat");
    listio::open(30, "b.dat");
    listio::open(40, "xc.dat");
    for (int unit : {40, 30, 20}) listio::write(unit, number(unit));
    say("kraj");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6422, "CLOSE", "xa.dat") + unit_report(6422, "CLOSE", "xc.dat"))
      << show(r.err);
  EXPECT_EQ(r.out, "kraj\r\n");
  EXPECT_EQ(r.files["b.dat"], " 30\r\n");
}

// An open statement that connects a unit anew writes out the file it held;
// when that fails, the report names the closing of that file, and the
// records of other units are still written out.
TEST(WriteFaults, WriteOutOfTheReplacedFileFails) {
  result r = run_body({}, [] {
    platform().open = open_marking;
    platform().write = write_failing_marked;
    listio::open(20, "xa.dat");
    listio::open(30, "b.dat");
    listio::write(20, "prvi");
    listio::write(30, "drugi");
    listio::open(20, "c.dat");
    say("not reached");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6422, "CLOSE", "xa.dat")) << show(r.err);
  EXPECT_EQ(r.out, "");
  // c.dat is opened before the file it replaces is closed.
  EXPECT_EQ(r.files,
            (std::map<std::string, std::string>{{"xa.dat", ""}, {"b.dat", " drugi\r\n"}, {"c.dat", ""}}));
}

TEST(ReadFaults, FailureAfterTheFirstBlock) {
  constexpr std::size_t records_in_a_block = listio::detail::file_input_block_size / 2;
  std::string data;
  for (std::size_t i = 0; i < records_in_a_block; ++i) data += "1\n";  // exactly one block
  data += "2\n";
  options o;
  o.files["ulaz.dat"] = data;
  result r = run_body(o, [] {
    calls_before_fault = 1;
    platform().read = read_failing_later;
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0, count = 0;
    int status;
    while ((status = listio::read(10, listio::catch_all, value)) == 0) ++count;
    report("count", count);
    report("status", status);
    listio::read(10, listio::catch_none, value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.value("count"), records_in_a_block);
  EXPECT_EQ(r.value("status"), 6500);
  EXPECT_EQ(r.err, unit_report(6500, "READ", "ulaz.dat")) << show(r.err);
}

TEST(SeekFaults, RewindAndTheCutAfterAPartialRead) {
  for (bool rewind : {true, false}) {
    SCOPED_TRACE(rewind ? "rewind" : "write");
    options o;
    o.files["ulaz.dat"] = "1\n2\n";
    result r = run_body(o, [rewind] {
      listio::open(10, "ulaz.dat");
      std::int32_t value = 0;
      listio::read(10, listio::catch_none, value);
      platform().seek = seek_failing;
      if (rewind)
        listio::rewind_unit(10);
      else
        listio::write(10, "novo");  // must go back to the end of the first record
      say("not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6424, rewind ? "REWIND" : "WRITE", "ulaz.dat")) << show(r.err);
  }
}

TEST(TruncateFaults, TheCutAtTheFirstWriteFails) {
  struct row {
    os_error error;
    int number;
  };
  const row rows[] = {
      {os_error::access_denied, 6421},
      {os_error::no_space, 6422},
      {os_error::other, 6423},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.number);
    options o;
    o.files["ulaz.dat"] = "stari\r\n";
    result r = run_body(o, [&] {
      listio::open(10, "ulaz.dat");
      fault = c.error;
      platform().truncate = truncate_failing;
      listio::write(10, "novo");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(c.number, "WRITE", "ulaz.dat")) << show(r.err);
  }
}

// A new file is not cut; an existing one is cut at the first write, also
// when it grew after it was opened.
TEST(TruncateFaults, NoCutOfANewFile) {
  result r = run_body({}, [] {
    fault = os_error::other;
    platform().truncate = truncate_failing;
    listio::open(20, "novi.dat");
    listio::write(20, "novo");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files["novi.dat"], " novo\r\n");
}

TEST(TruncateFaults, TheCutDiscardsWhatArrivedAfterTheOpen) {
  options o;
  o.files["ulaz.dat"] = "1\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    int other = ::open("ulaz.dat", O_WRONLY | O_APPEND);
    ssize_t written = ::write(other, "appended later\n", 15);
    (void)written;
    ::close(other);
    listio::write(10, "novo");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files["ulaz.dat"], "1\n novo\r\n");
}

TEST(CloseFaults, ClosingFailsAtTheEnd) {
  result r = run_body({}, [] {
    listio::open(20, "prost.dat");
    listio::write(20, "zapis");
    platform().close = close_failing;
    say("kraj");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6425, "CLOSE", "prost.dat")) << show(r.err);
  EXPECT_EQ(r.out, "kraj\r\n");
  EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");  // written out before the close
}

// An open that replaces a connection whose close fails leaves no handle of
// the file it opened behind: each open handle is closed once by the exit.
int handles_opened = 0;
int handles_closed = 0;

os_error open_counted(const char* path, open_access access, open_creation creation, native_handle* handle) {
  const os_error error = open_marking(path, access, creation, handle);
  if (error == os_error::none) ++handles_opened;
  return error;
}

os_error close_counted(native_handle handle) {
  ++handles_closed;
  return system_platform().close(handle);
}

void report_handles() {
  report("handles", cat({number(handles_opened), " opened, ", number(handles_closed), " closed"}));
}

TEST(CloseFaults, AReplacedUnitsFailingCloseLeavesTheNewFileClosed) {
  result r = run_body({}, [] {
    platform().open = open_counted;
    platform().close = close_counted;
    std::atexit(report_handles);
    listio::open(20, "xprost.dat");
    listio::write(20, "zapis");
    platform().write = write_failing_marked;  // writing out xprost.dat fails
    listio::open(20, "drugi.dat");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6422, "CLOSE", "xprost.dat")) << show(r.err);
  EXPECT_EQ(r.value("handles"), "2 opened, 2 closed");
}

// A caught error leaves " 5" of its line in the console buffer. The shared
// console connection drops it when a write came between; two connections
// keep it for the next read.
TEST(TerminalFaults, FailedTerminalTestGivesTwoConnections) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "is_terminal fails" : "terminal");
    options o;
    o.input = stream::terminal;
    o.output = stream::terminal;
    o.input_bytes = "abc 5\r\n7\r\n";
    o.timeout_ms = 5000;
    // The console is built before the body runs, so the fault is put in
    // before the fork.
    const platform_calls saved = platform();
    if (failing) platform().is_terminal = never_terminal;
    result r = run_body(o, [] {
      std::int32_t a = 0, b = 0;
      int status = listio::read(default_input_unit, listio::catch_all, a);
      say("pitanje");
      listio::read(default_input_unit, listio::catch_none, b);
      report("status", status);
      report("b", b);
      return 0;
    });
    platform() = saved;
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.out, "pitanje\r\n") << show(r.out);
    EXPECT_EQ(r.value("status"), 6101);
    EXPECT_EQ(r.value("b"), failing ? 5 : 7);
  }
}

// Standard output fails on a terminal.
os_error standard_output_failing(native_handle handle, const void* bytes, std::size_t count,
                                 std::size_t* done) {
  if (handle == listio::detail::standard_output) return os_error::other;
  return system_platform().write(handle, bytes, count, done);
}

// The line end that a read on a terminal writes first belongs to the write
// before it: its failure is that write's, which no catch flag of the read
// catches. It is reported, and the run ends.
TEST(TerminalFaults, AFailedLineEndBeforeACatchingReadIsReported) {
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  o.input_bytes = "5\r\n";
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    say("pitanje");
    platform().write = standard_output_failing;
    std::int32_t n = 0;
    report("status", listio::read(default_input_unit, listio::catch_all, n));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6423, "WRITE", "CON")) << show(r.err);
  EXPECT_EQ(r.values("status"), std::vector<std::string>{});
  EXPECT_EQ(r.out, "pitanje") << show(r.out);
}

// On a terminal the prompt of a blank name goes out before the name is
// read, and so does the line it ends first: a failure of either is the
// console's write, not the open's.
TEST(TerminalFaults, AFailedPromptIsReportedAsTheConsolesWrite) {
  for (bool line_open : {false, true}) {
    SCOPED_TRACE(line_open);
    options o;
    o.input = stream::terminal;
    o.output = stream::terminal;
    o.input_bytes = "a.dat\r\n";
    o.timeout_ms = 5000;
    result r = run_body(o, [line_open] {
      if (line_open) say("pitanje");
      platform().write = standard_output_failing;
      listio::open(10, "");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6423, "WRITE", "CON")) << show(r.err);
    EXPECT_EQ(r.out, line_open ? "pitanje" : "") << show(r.out);
    EXPECT_TRUE(r.files.empty());
  }
}

// Without the terminal test the console line rules of a terminal are off.
TEST(TerminalFaults, LongTerminalLineReadsWhenTheTestFails) {
  options o;
  o.input = stream::terminal;
  o.input_bytes = cat({"5", std::string(140, ' '), "\r\n"});
  o.timeout_ms = 5000;
  const platform_calls saved = platform();
  platform().is_terminal = never_terminal;
  result r = run_body(o, [] {
    std::int32_t n = 0;
    listio::read(default_input_unit, listio::catch_none, n);
    report("n", n);
    return 0;
  });
  platform() = saved;
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("n"), 5);
}

// A terminal line longer than the console buffer is refused once its rest
// is dropped; a rest that cannot be read, or that the end of the input cuts
// off, leaves the same one report.
os_error later_console_read = os_error::none;  // none: the end of the input
int console_reads = 0;

os_error console_read_once(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  if (handle != listio::detail::standard_input || console_reads++ == 0)
    return system_platform().read(handle, bytes, count, done);
  *done = 0;
  return later_console_read;
}

TEST(TerminalFaults, TheRestOfALongLineCannotBeRead) {
  for (os_error later : {os_error::other, os_error::none}) {
    SCOPED_TRACE(later == os_error::none ? "end of the input" : "read fails");
    options o;
    o.input = stream::terminal;
    o.input_bytes = cat({"5", std::string(199, ' '), "\r\n"});
    o.timeout_ms = 5000;
    result r = run_body(o, [later] {
      later_console_read = later;
      platform().read = console_read_once;
      std::int32_t n = 0;
      listio::read(default_input_unit, listio::catch_none, n);
      report("n", n);
      return 0;
    });
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6407, "READ", "CON")) << show(r.err);
    EXPECT_FALSE(r.value("n").present) << "read after the report";
  }
}

// Interruptions by a signal that the caller's own handler takes without
// SA_RESTART. Each fault interrupts the call of its class whose number is
// `interrupted_call` (from 1) and reports it; every call of the class is
// reported, so that the clean run gives their count.
int interrupted_call = 0;
int calls_made = 0;

bool interrupt_now(const char* name) {
  report("call", name);
  if (++calls_made != interrupted_call) return false;
  report("interrupted", name);
  return true;
}

os_error open_interrupted(const char* path, open_access access, open_creation creation,
                          native_handle* handle) {
  return interrupt_now("open") ? os_error::interrupted
                               : system_platform().open(path, access, creation, handle);
}
os_error identify_interrupted(native_handle handle, file_identity* identity) {
  return interrupt_now("identify") ? os_error::interrupted : system_platform().identify(handle, identity);
}
os_error is_fifo_interrupted(const char* path, bool* fifo) {
  return interrupt_now("is_fifo") ? os_error::interrupted : system_platform().is_fifo(path, fifo);
}
os_error seek_interrupted(native_handle handle, file_offset offset) {
  return interrupt_now("seek") ? os_error::interrupted : system_platform().seek(handle, offset);
}
os_error truncate_interrupted(native_handle handle, file_offset size) {
  return interrupt_now("truncate") ? os_error::interrupted : system_platform().truncate(handle, size);
}
os_error read_interrupted(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  return interrupt_now("read") ? os_error::interrupted : system_platform().read(handle, bytes, count, done);
}
os_error write_interrupted(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  return interrupt_now("write") ? os_error::interrupted : system_platform().write(handle, bytes, count, done);
}
// As on Linux, the handle is released although the call says it was interrupted.
os_error close_interrupted(native_handle handle) {
  os_error error = system_platform().close(handle);
  return interrupt_now("close") ? os_error::interrupted : error;
}

// Two files opened, read, written, rewound and cut after a partial read;
// their records go out at the end of the run.
int open_read_write_rewind() {
  listio::open(10, "ulaz.dat");
  std::int32_t a = 0, b = 0;
  listio::read(10, listio::catch_none, a, b);
  listio::open(20, "prost.dat");
  listio::write(20, "zbir", a + b);
  listio::rewind_unit(10);
  listio::read(10, listio::catch_none, a);
  listio::write(10, "novo", a);
  say("kraj");
  return 0;
}

TEST(Interruptions, EachCallInTurnGivesTheCleanRun) {
  struct row {
    const char* name;
    void (*put_in)();
  };
  const row rows[] = {
      {"open", [] { platform().open = open_interrupted; }},
      {"identify", [] { platform().identify = identify_interrupted; }},
      {"is_fifo", [] { platform().is_fifo = is_fifo_interrupted; }},
      {"seek", [] { platform().seek = seek_interrupted; }},
      {"truncate", [] { platform().truncate = truncate_interrupted; }},
      {"read", [] { platform().read = read_interrupted; }},
      {"write", [] { platform().write = write_interrupted; }},
      {"close", [] { platform().close = close_interrupted; }},
  };
  options o;
  o.files["ulaz.dat"] = "1 2\n3 4\n";
  o.files["prost.dat"] = "stari\r\n";
  const result clean = run_body(o, open_read_write_rewind);
  ASSERT_EQ(clean.exit_status, 0) << show(clean.err);
  for (const row& c : rows) {
    auto run_interrupting = [&](int call) {
      return run_body(o, [&] {
        interrupted_call = call;
        c.put_in();
        return open_read_write_rewind();
      });
    };
    const std::size_t calls = run_interrupting(0).values("call").size();
    EXPECT_GT(calls, 0U) << c.name;
    for (int call = 1; call <= static_cast<int>(calls); ++call) {
      SCOPED_TRACE(cat({c.name, " call ", number(call)}));
      result r = run_interrupting(call);
      EXPECT_EQ(r.value("interrupted"), c.name);
      EXPECT_EQ(r.exit_status, 0) << show(r.err);
      EXPECT_EQ(r.err, clean.err) << show(r.err);
      EXPECT_EQ(r.out, clean.out) << show(r.out);
      EXPECT_EQ(r.files, clean.files);
    }
  }
}

// A FIFO whose writer comes 200 ms after the reader, which has an alarm
// handler without SA_RESTART: the alarm interrupts the open for reading,
// which is made again. (Falling back to writing only, the program waited
// for a reader for good.)
TEST(Interruptions, OpenOfAFifoWhoseWriterComesLater) {
  options o;
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    if (::mkfifo("cev.dat", 0644) != 0) return 3;
    if (::fork() == 0) {
      for (int stream : {1, 2}) ::close(stream);  // the run's output ends with the reader
      ::usleep(200 * 1000);
      int fd = -1;
      for (int tries = 0; fd < 0 && tries < 300; ++tries) {  // a reader waits by now, or within 3 s
        fd = ::open("cev.dat", O_WRONLY | O_NONBLOCK);
        if (fd < 0) ::usleep(10 * 1000);
      }
      harness::put(fd, "5\n");
      ::_exit(0);
    }
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    struct itimerval once {};
    once.it_value.tv_usec = 50 * 1000;
    ::setitimer(ITIMER_REAL, &once, nullptr);
    listio::open(10, "cev.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    report("value", value);
    return 0;
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("value"), 5);
}

// The waiting read of a standard input set not to block: the first wait
// finds the input empty, puts a value in and is interrupted; the read is
// made again.
int console_input_writer = -1;

os_error poll_feeding(native_handle handle, bool for_writing) {
  if (interrupt_now("poll")) {
    harness::put(console_input_writer, "7\n");
    return os_error::interrupted;
  }
  harness::put(console_input_writer, "7\n");
  return system_platform().poll(handle, for_writing);
}

TEST(Interruptions, WaitForInputThatIsNotReady) {
  for (int call : {0, 1}) {
    SCOPED_TRACE(call == 0 ? "not interrupted" : "interrupted");
    result r = run_body({}, [call] {
      int ends[2];
      if (::pipe(ends) != 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0 || ::dup2(ends[0], 0) < 0) return 3;
      console_input_writer = ends[1];
      interrupted_call = call;
      platform().poll = poll_feeding;
      std::int32_t value = 0;
      listio::read(default_input_unit, listio::catch_none, value);
      report("value", value);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("call"), std::vector<std::string>{"poll"});
    EXPECT_EQ(r.value("interrupted").present, call == 1);
    EXPECT_EQ(r.value("value"), 7);
  }
}

// A closed standard output is occupied by the null device. Here the null
// device's handle comes back with another number, which is then duplicated
// onto standard output, and that is interrupted once: it is made again.
// Left closed, standard output's number would go to the data file, which
// would then be taken for the console's.
os_error open_numbered_high(const char* path, open_access access, open_creation creation,
                            native_handle* handle) {
  os_error error = system_platform().open(path, access, creation, handle);
  if (error != os_error::none || std::strcmp(path, "/dev/null") != 0) return error;
  int high = ::fcntl(*handle, F_DUPFD_CLOEXEC, 20);
  ::close(*handle);
  *handle = high;
  return os_error::none;
}

os_error duplicate_interrupted(native_handle from, native_handle to) {
  return interrupt_now("duplicate") ? os_error::interrupted : system_platform().duplicate(from, to);
}

TEST(Interruptions, DuplicatingOntoAClosedStandardStream) {
  for (int call : {0, 1}) {
    SCOPED_TRACE(call == 0 ? "not interrupted" : "interrupted");
    options o;
    o.output = stream::closed;
    o.files["ulaz.dat"] = "5\n";
    // The streams are occupied before the body runs: the faults go in
    // before the fork.
    const platform_calls saved = platform();
    interrupted_call = call;
    platform().open = open_numbered_high;
    platform().duplicate = duplicate_interrupted;
    result r = run_body(o, [] {
      report("standard output", (::fcntl(1, F_GETFL) & O_ACCMODE) == O_RDONLY ? "null device" : "other");
      listio::open(10, "ulaz.dat");
      std::int32_t value = 0;
      listio::read(10, listio::catch_none, value);
      report("value", value);
      return 0;
    });
    platform() = saved;
    interrupted_call = 0;
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("call").size(), call == 0 ? 1U : 2U);  // made again after the interruption
    EXPECT_EQ(r.value("standard output"), "null device");
    EXPECT_EQ(r.value("value"), 5);
  }
}

// Without a null device a closed standard output stays closed, and the data
// file that takes its number is the console's file: it is refused as
// connected already, and nothing is written to it.
os_error open_refusing_null_device(const char* path, open_access access, open_creation creation,
                                   native_handle* handle) {
  if (std::strcmp(path, "/dev/null") == 0) return os_error::other;
  return system_platform().open(path, access, creation, handle);
}

TEST(OpenFaults, NoNullDeviceForAClosedStandardOutput) {
  options o;
  o.output = stream::closed;
  o.files["ulaz.dat"] = "5\n";
  const platform_calls saved = platform();
  platform().open = open_refusing_null_device;
  result r = run_body(o, [] {
    report("standard output", ::fcntl(1, F_GETFD) < 0 ? "closed" : "open");
    listio::open(10, "ulaz.dat");
    say("not reached");
    return 0;
  });
  platform() = saved;
  EXPECT_EQ(r.value("standard output"), "closed");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6413, "OPEN", "ulaz.dat")) << show(r.err);
  EXPECT_EQ(r.files["ulaz.dat"], "5\n");
}

// Only a refusal makes the open try another access; an interruption makes
// the same open again, and another failure is reported as it is.
TEST(OpenFaults, FallsBackOnlyAfterARefusal) {
  struct row {
    const char* name;
    std::vector<os_error> errors;  // of the attempts in order
    std::vector<std::string> opens;
    int number;  // 0: opened, and the value read
  };
  const row rows[] = {
      {"interrupted twice", {os_error::interrupted, os_error::interrupted}, {"rw", "rw", "rw"}, 0},
      {"refused, then interrupted", {os_error::access_denied, os_error::interrupted}, {"rw", "ro", "ro"}, 0},
      {"a directory, then refused", {os_error::directory, os_error::access_denied}, {"rw", "ro", "wo"}, 0},
      {"refused, then not found", {os_error::access_denied, os_error::not_found}, {"rw", "ro", "wo"}, 0},
      {"refused, then no memory", {os_error::access_denied, os_error::no_memory}, {"rw", "ro"}, 6700},
      {"refused, then an I/O fault", {os_error::access_denied, os_error::other}, {"rw", "ro"}, 6415},
      {"an I/O fault", {os_error::other}, {"rw"}, 6415},
      {"no handle left", {os_error::too_many_files}, {"rw"}, 6417},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    options o;
    o.files["ulaz.dat"] = "5\n";
    result r = run_body(o, [&] {
      fail_opens(c.errors);
      listio::open(10, "ulaz.dat");
      std::int32_t value = 0;
      report("status", listio::read(10, listio::catch_all, value));
      report("value", value);
      return 0;
    });
    EXPECT_EQ(r.values("open"), c.opens);
    EXPECT_EQ(r.files["ulaz.dat"], "5\n");
    if (c.number == 0) {
      EXPECT_EQ(r.exit_status, 0) << show(r.err);
      // Opened for writing only, the file cannot be read.
      EXPECT_EQ(r.value("value"), c.opens.back() == "wo" ? 0 : 5);
    } else {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.err, unit_report(c.number, "OPEN", "ulaz.dat")) << show(r.err);
    }
  }
}

// A real read-only file system: the read-write open is refused, the file is
// read.
TEST(OpenFaults, ReadOnlyFileSystemFallsBackToReading) {
  if (!harness::private_mounts_available()) GTEST_SKIP() << "no mount namespace of the child's own here";
  options o;
  o.files["ro/ulaz.dat"] = "5\n";
  o.read_only = {"ro"};
  result r = run_body(o, [] {
    listio::open(10, "ro/ulaz.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    report("value", value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("value"), 5);
}

// A handle whose identity cannot be read may be the file being opened: the
// open is refused as connected already and the file keeps its bytes. A
// standard stream that is not open has no file and refuses nothing.
native_handle unidentified = -1;
os_error unidentified_error = os_error::other;

os_error identify_failing_for(native_handle handle, file_identity* identity) {
  if (handle == unidentified || (unidentified > 2 && handle > 2)) return unidentified_error;
  return system_platform().identify(handle, identity);
}

TEST(OpenFaults, UnreadableIdentityIsTakenForTheSameFile) {
  struct row {
    native_handle handle;  // the file lies behind this standard stream; 3: behind none
    os_error error;        // of the identity of that handle (3: of the file being opened)
    bool refused;
  };
  const row rows[] = {
      {0, os_error::other, true}, {1, os_error::other, true},      {2, os_error::no_memory, true},
      {3, os_error::other, true}, {1, os_error::no_handle, false}, {1, os_error::directory, false},
  };
  const std::string refusal =
      "\r\nrun-time error F6413: OPEN(prost.dat)\r\n- file is already connected to another unit\r\n";
  for (const row& c : rows) {
    SCOPED_TRACE(cat({"handle ", number(c.handle), c.refused ? " refused" : " not refused"}));
    options o;
    o.files["prost.dat"] = "stari\r\n";
    result r = run_body(o, [&] {
      // As `primefile >prost.dat` (or <prost.dat, 2>>prost.dat) would.
      int file = ::open("prost.dat", O_RDWR | O_APPEND);
      if (c.handle <= 2 && (file < 0 || ::dup2(file, c.handle) < 0)) return 3;
      ::close(file);
      unidentified = c.handle;
      unidentified_error = c.error;
      platform().identify = identify_failing_for;
      listio::open(20, "prost.dat");
      listio::write(20, "zapis");
      return 0;
    });
    if (c.refused) {
      EXPECT_EQ(r.exit_status, 1);
      const bool into_the_file = c.handle == 2;  // the report goes to standard error
      EXPECT_EQ(r.err, into_the_file ? "" : refusal) << show(r.err);
      EXPECT_EQ(r.files["prost.dat"], into_the_file ? "stari\r\n" + refusal : "stari\r\n")
          << show(r.files["prost.dat"]);
    } else {
      EXPECT_EQ(r.exit_status, 0) << show(r.err);
      EXPECT_EQ(r.files["prost.dat"], " zapis\r\n") << show(r.files["prost.dat"]);
    }
  }
}

}  // namespace
