// Flushing and closing a unit before the end of the run: what another
// reader of the file (or of standard output) sees at that moment, the
// writing that goes on after a flush, the number connected again after a
// close, and the reports of their failures.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"
#include "support/files.h"

namespace {

using harness::cat;
using harness::field;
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
using listio::detail::native_handle;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::system_platform;

// A list-directed record of one integer in a file.
std::string record(int value) { return cat({" ", field(value), "\r\n"}); }

// The file's bytes as a reader of its own sees them now.
void report_file(const std::string& name, const std::string& path) {
  report(name, support::read_file(path).value_or("(cannot be read)"));
}

os_error truncate_failing(native_handle, listio::detail::file_offset) { return os_error::access_denied; }

// After a flush another reader sees the records written so far; the next
// write statement goes on after them, without a second cut of the file
// (which would fail here).
TEST(Flush, RecordsAreVisibleAndWritingGoesOnAfterThem) {
  struct row {
    const char* what;
    const char* before;  // the file before the run; nullptr: no such file
    int values_read;     // read statements before the first write
    const char* cut;     // the file after the cut of the first write
    const char* flushed;
    const char* at_the_end;
  };
  const row rows[] = {
      {"new file", nullptr, 0, "", " prvi\r\n drugi\r\n", " prvi\r\n drugi\r\n treci\r\n"},
      {"existing file, cut at the first write", "1\r\nstari\r\nzapisi\r\n", 1, "1\r\n",
       "1\r\n prvi\r\n drugi\r\n", "1\r\n prvi\r\n drugi\r\n treci\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    if (c.before) o.files["out.dat"] = c.before;
    result r = run_body(o, [&] {
      listio::open(20, "out.dat");
      std::int32_t value = 0;
      for (int i = 0; i < c.values_read; ++i) listio::read(20, listio::catch_none, value);
      listio::write(20, "prvi");
      listio::write(20, "drugi");
      report_file("before the flush", "out.dat");
      report("status", listio::flush(20));
      report_file("flushed", "out.dat");
      platform().truncate = truncate_failing;
      listio::write(20, "treci");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("status"), 0);
    EXPECT_EQ(r.value("before the flush"), c.cut);  // the records are still buffered
    EXPECT_EQ(r.value("flushed"), c.flushed);
    EXPECT_EQ(r.files["out.dat"], c.at_the_end) << show(r.files["out.dat"]);
  }
}

// A flush of a file that is being read changes nothing: the file keeps its
// bytes and the next read goes on with the next record.
TEST(Flush, FileBeingReadStaysAsItIs) {
  options o;
  o.files["ulaz.dat"] = "1\r\n2\r\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    report("status", listio::flush(10));
    listio::read(10, listio::catch_none, value);
    report("second", value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), 0);
  EXPECT_EQ(r.value("second"), 2);
  EXPECT_EQ(r.files["ulaz.dat"], "1\r\n2\r\n");
}

// A flush of the console hands over its output so far; the open line's
// end stays pending, and the next record's line control decides it.
TEST(Flush, ConsoleHandsOverItsOutputAndTheLineStaysOpen) {
  struct row {
    const char* what;
    std::int32_t unit;  // flushed; 11 is connected to "CON"
    const char* format;
    const char* at_the_end;
  };
  const row rows[] = {
      {"blank", default_output_unit, "(' dalje')", "pitanje\r\ndalje\r\n"},
      {"0 through unit 6", 6, "('0dalje')", "pitanje\r\n\r\ndalje\r\n"},
      {"+ through unit 0", 0, "('+dalje')", "pitanje\rdalje\r\n"},
      {"a unit connected to CON", 11, "(' dalje')", "pitanje\r\ndalje\r\n"},
      {"the input designator", default_input_unit, "(' dalje')", "pitanje\r\ndalje\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.output = stream::file;
    result r = run_body(o, [&] {
      listio::open(11, "CON");
      say("pitanje");
      report_file("before the flush", "../stdout");  // standard output is a file outside the run directory
      report("status", listio::flush(c.unit));
      report_file("flushed", "../stdout");
      listio::write_formatted(default_output_unit, c.format);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("status"), 0);
    EXPECT_EQ(r.value("before the flush"), "");
    EXPECT_EQ(r.value("flushed"), "pitanje");
    EXPECT_EQ(r.out, c.at_the_end) << show(r.out);
  }
}

// A closed unit's file is complete at once, and the number may be
// connected again: to another file, or to the same one, which another unit
// may also take now.
TEST(Close, TheFileIsWrittenOutAndTheNumberConnectsAgain) {
  result r = run_body({}, [] {
    listio::open(10, "a.dat");
    listio::write(10, 7);
    report("status", listio::close(10));
    report_file("closed", "a.dat");

    listio::open(10, "b.dat");
    listio::write(10, 8);
    listio::close(10);

    listio::open(10, "a.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    report("read again", value);
    listio::close(10);

    listio::open(11, "a.dat");  // no longer connected to unit 10
    listio::write(11, 9);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), 0);
  EXPECT_EQ(r.value("closed"), record(7));
  EXPECT_EQ(r.value("read again"), 7);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"a.dat", record(9)}, {"b.dat", record(8)}}));
}

// Closing frees the unit's slot: with every slot taken, a close lets one
// more file be connected.
TEST(Close, FreesTheSlotForAnotherConnection) {
  result r = run_body({}, [] {
    for (std::int32_t unit = 1; unit <= 61; ++unit)
      listio::open(100 + unit, cat({"u", harness::number(unit)}));
    listio::close(130);
    report("status", listio::open(200, "last.dat"));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), 0);
  EXPECT_EQ(r.files.count("last.dat"), 1u);
}

// Units that are not connected, and the console's, are neither flushed of
// anything nor closed: each call returns 0 and every unit leads where it
// led before.
TEST(Close, UnconnectedAndConsoleUnitsStayAsTheyAre) {
  options o;
  o.input_bytes = "3\r\n";
  result r = run_body(o, [] {
    listio::open(11, "CON");
    for (std::int32_t unit : {41, 0, 5, 6, default_input_unit, default_output_unit, 11}) {
      report("flush", listio::flush(unit));
      report("close", listio::close(unit));
    }
    listio::write(6, "na 6");
    listio::write(0, "na 0");
    listio::write(11, "na 11");
    std::int32_t value = 0;
    listio::read(5, listio::catch_none, value);
    report("read on 5", value);
    report("41 still not connected", listio::read(41, listio::catch_all, value));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("flush"), std::vector<std::string>(7, "0"));
  EXPECT_EQ(r.values("close"), std::vector<std::string>(7, "0"));
  EXPECT_EQ(r.out, "na 6\r\nna 0\r\nna 11\r\n") << show(r.out);
  EXPECT_EQ(r.value("read on 5"), 3);
  EXPECT_EQ(r.value("41 still not connected"), 6419);
}

os_error fault = os_error::none;
native_handle faulty_handle = -1;  // prost.dat's

os_error open_marking(const char* path, listio::detail::open_access access,
                      listio::detail::open_creation creation, native_handle* handle) {
  os_error error = system_platform().open(path, access, creation, handle);
  if (error == os_error::none && std::string_view(path) == "prost.dat") faulty_handle = *handle;
  return error;
}
os_error write_failing(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  if (handle != faulty_handle) return system_platform().write(handle, bytes, count, done);
  return fault;
}
os_error close_failing(native_handle handle) {
  if (handle != faulty_handle) return system_platform().close(handle);
  return fault;
}

// A failing close or flush is reported as the end of the run reports a
// failing close, and ends the run; the records of other units are still
// written out.
TEST(Close, FailuresAreReportedAsTheEndOfTheRunReportsThem) {
  struct row {
    const char* what;
    bool fail_close;  // else the write of the buffer fails
    std::function<void()> statement;
    std::string report;
    const char* out;
  };
  const row rows[] = {
      {"close, the close fails", true, [] { listio::close(20); }, unit_report(6425, "CLOSE", "prost.dat"),
       ""},
      {"end of the run, the close fails", true, [] {}, unit_report(6425, "CLOSE", "prost.dat"), "kraj\r\n"},
      {"close, the write fails", false, [] { listio::close(20); }, unit_report(6422, "CLOSE", "prost.dat"),
       ""},
      {"end of the run, the write fails", false, [] {}, unit_report(6422, "CLOSE", "prost.dat"), "kraj\r\n"},
      {"flush, the write fails", false, [] { listio::flush(20); }, unit_report(6422, "WRITE", "prost.dat"),
       ""},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = run_body({}, [&] {
      platform().open = open_marking;
      listio::open(10, "b.dat");
      listio::open(20, "prost.dat");
      listio::write(10, "drugi");
      listio::write(20, "zapis");
      fault = c.fail_close ? os_error::other : os_error::no_space;
      if (c.fail_close)
        platform().close = close_failing;
      else
        platform().write = write_failing;
      c.statement();
      say("kraj");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, c.out) << show(r.out);
    EXPECT_EQ(r.files["b.dat"], " drugi\r\n");
  }
}

}  // namespace
