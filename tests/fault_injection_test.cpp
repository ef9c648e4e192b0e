// Failures of the system calls, put in through the platform table inside the
// child: each must end in its run-time error report, byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
using harness::show;
using harness::stream;
using harness::unit_report;
using listio::default_input_unit;
using listio::default_output_unit;
using listio::detail::platform;
using listio::detail::platform_calls;
using listio::detail::system_platform;

void say(const std::string& text) { listio::write(default_output_unit, text); }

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
  EXPECT_EQ(r.err, unit_report(6415, "OPEN", "ulaz.dat")) << show(r.err);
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
  std::string data;
  for (int i = 0; i < 512; ++i) data += "1\n";  // exactly one block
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
  EXPECT_EQ(r.value("count"), 512);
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

}  // namespace
