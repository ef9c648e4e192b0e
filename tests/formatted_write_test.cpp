// Formatted write statements end to end: the records a format builds, as they
// reach a file unit or the console, and the faults of a format as reported.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/arrays.h"
#include "listio/io.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using listio::default_output_unit;

// Fields of six columns enough for a record of twice the console's output
// block, and the format that writes them all in one record.
constexpr auto long_record_fields =
    static_cast<std::int32_t>(2 * listio::detail::console_output_block_size / 6);
const std::string long_record_format = "(" + std::to_string(long_record_fields) + "I6)";

std::string report(int number, std::string_view unit) { return harness::unit_report(number, "WRITE", unit); }

// No leading blank and no line control on a file: every character of the
// record is written, followed by CR LF; a file that existed is started afresh.
TEST(FormattedWrite, FileRecordsAreTheCharactersAndCrLf) {
  options o;
  o.files["prost.dat"] = "old contents, longer than the new ones\r\n";
  result r = run_body(o, [] {
    listio::open(20, "prost.dat");
    for (std::int32_t prime : {2, 3, 1009, 10007}) listio::write_formatted(20, "('',I4)", prime);
    listio::write_formatted(20, "('0',I1)", 1);  // would be line control on the console
    listio::write_formatted(20, "('+',I1)", 2);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(show(r.files["prost.dat"]), show("   2\r\n   3\r\n1009\r\n****\r\n01\r\n+2\r\n"));
}

// Reals and texts through the statement calls: the items reach F, E and A
// as write_real and write_text pass them, and / ends a record in the file.
TEST(FormattedWrite, RealsAndTextsReachTheirDescriptors) {
  result r = run_body({}, [] {
    listio::open(20, "tablica.dat");
    listio::write_formatted(20, "(A3,F8.3,2X,E10.3/1X,A)", "ab", 1.5f, -0.0004f, "kraj");
    listio::begin_write(20, "(A,F6.2)", -1);
    listio::write_text("x=", 2);
    listio::write_real(-2.345f);
    listio::end_write();
    listio::write_formatted(default_output_unit, "(' x=',F8.3,2X,E10.3,1X,A)", 1.5f, -0.0004f, "m");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.files["tablica.dat"]), show(" ab   1.500  -0.400E-03\r\n kraj\r\nx= -2.35\r\n"));
  EXPECT_EQ(show(r.out), show("x=   1.500  -0.400E-03 m\r\n"));
}

TEST(FormattedWrite, TwoItemsGiveTwoRecords) {
  result r = run_body({}, [] {
    listio::open(20, "prost.dat");
    listio::write_formatted(20, "('',I4)", 7, -7);
    listio::list<std::int32_t> pair;  // the elements of an array, as the same items
    pair.allocate(2);
    pair(1) = 7;
    pair(2) = -7;
    listio::write_formatted(20, "('',I4)", pair);
    listio::write_formatted(default_output_unit, "('',I4)", 7, -7);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.files["prost.dat"]), show("   7\r\n  -7\r\n   7\r\n  -7\r\n"));
  // On the console the first blank of each record is consumed.
  EXPECT_EQ(show(r.out), show("  7\r\n -7\r\n"));
}

// The console consumes the first character of a formatted record as line
// control, as for list-directed records, so "('',I4)" loses a digit of 1009.
TEST(FormattedWrite, ConsoleRecordsGoThroughLineControl) {
  for (harness::stream output : {harness::stream::pipe, harness::stream::terminal}) {
    SCOPED_TRACE(output == harness::stream::pipe ? "pipe" : "terminal");
    options o;
    o.output = output;
    result r = run_body(o, [] {
      listio::write_formatted(default_output_unit, "('',I4)", 2);     // blank, no line open
      listio::write_formatted(default_output_unit, "('',I4)", 1009);  // "1": form feed
      listio::write_formatted(default_output_unit, "('+',I2)", 3);    // "+": back to column 1
      listio::write_formatted(default_output_unit, "('0',I1)", 4);    // "0": one empty line
      listio::write_formatted(default_output_unit, "('x',I1)", 5);    // any other: new line
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(show(r.out), show("  2"
                                "\r\n\f\r \r009"
                                "\r 3"
                                "\r\n\r\n4"
                                "\r\n5"
                                "\r\n"));
  }
}

// `length` bytes of `text` placed at the end of a page whose next page
// cannot be read: a read past them ends the process.
const char* before_a_guard_page(const char* text, std::size_t length) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  char* guard = static_cast<char*>(pages) + page;
  if (::mprotect(guard, page, PROT_NONE) != 0) return nullptr;
  std::memcpy(guard - length, text, length);
  return guard - length;
}

// A length of -1 takes the text up to its zero byte; an explicit length is
// all there is of the format, even when it cuts the text or has no zero:
// nothing past it is read, also when a literal is left open at its end.
TEST(FormattedWrite, FormatLength) {
  static constexpr std::array<char, 4> unterminated = {'(', 'I', '3', ')'};
  struct format_case {
    const char* text;
    std::int32_t length;
    std::string file;
    int error;
  };
  const format_case cases[] = {
      {"(I3)", -1, "  5\r\n", 0},   {"(I3)", 4, "  5\r\n", 0},
      {"(I3)xyz", 4, "  5\r\n", 0}, {unterminated.data(), 4, "  5\r\n", 0},
      {"(I3)", 3, "", 6988},        {"(I3)", 0, "", 6981},
      {"('abc',I3)", 5, "", 6988},  // "('abc": the literal never closes
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.length < 0 ? 4 : static_cast<std::size_t>(c.length)) + " length " +
                 std::to_string(c.length));
    result r = run_body({}, [&c] {
      const std::size_t bytes = c.length < 0 ? std::strlen(c.text) + 1 : static_cast<std::size_t>(c.length);
      const char* text = before_a_guard_page(c.text, bytes);
      if (!text) return 10;
      listio::open(20, "prost.dat");
      listio::begin_write(20, text, c.length);
      listio::write_integer(5);
      listio::end_write();
      return 0;
    });
    EXPECT_EQ(r.exit_status, c.error ? 1 : 0);
    EXPECT_EQ(show(r.err), show(c.error ? report(c.error, "prost.dat") : ""));
    EXPECT_EQ(show(r.files["prost.dat"]), show(c.file));
  }
}

// The fault of a format is raised when the running format reaches it, at
// the first item: begin_write returns 0.
TEST(FormattedWrite, FaultIsRaisedWhenTheStatementRuns) {
  options o;
  o.files["prost.dat"] = "old\r\n";
  result r = run_body(o, [] {
    listio::open(20, "prost.dat");
    report("begin", listio::begin_write(20, "I4", -1));
    listio::write_integer(5);
    report("after the item", 1);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.value("begin"), 0);
  EXPECT_FALSE(r.value("after the item").present);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(show(r.err), show(report(6981, "prost.dat")));
  // The statement prepared its unit before the format ran: the first write
  // statement on the file cut it.
  EXPECT_EQ(show(r.files["prost.dat"]), show(""));
}

// A literal before the fault is in the record, but the record never ends,
// so none of it reaches the file or the console; records already ended do.
TEST(FormattedWrite, FaultAfterALiteralLeavesOnlyTheEndedRecords) {
  result r = run_body({}, [] {
    listio::open(20, "prost.dat");
    listio::write_formatted(20, "('',I4)", 2);
    listio::write_formatted(20, "('abc',I)", 5);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(show(r.err), show(report(6980, "prost.dat")));
  EXPECT_EQ(show(r.files["prost.dat"]), show("   2\r\n"));
  EXPECT_EQ(r.out, "");

  r = run_body({}, [] {
    listio::write_formatted(default_output_unit, "(' ',I3)", 1);
    listio::write_formatted(default_output_unit, "('abc',I)", 5);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(show(r.err), show(report(6980, "CON")));
  // The open line of the first record is ended by the end of the run.
  EXPECT_EQ(show(r.out), show("  1\r\n"));
}

// Formatted records stay in the unit's 1024-byte buffer: the file is written
// when the buffer fills and at the end of the run, never per record.
TEST(FormattedWrite, FileRecordsAreWrittenInBlocks) {
  result r = run_body({}, [] {
    listio::detail::platform().write = [](int handle, const void* bytes, std::size_t count,
                                          std::size_t* done) {
      if (handle > 2) report("event", "write " + std::to_string(count));
      return listio::detail::system_platform().write(handle, bytes, count, done);
    };
    listio::open(20, "prost.dat");
    for (std::int32_t k = 1; k <= 200; ++k) {
      listio::write_formatted(20, "('',I4)", k);
      if (k == 170 || k == 171 || k == 200) report("event", "record " + std::to_string(k));
    }
    listio::list<std::int32_t> sevens;
    sevens.allocate(50);
    for (std::int32_t k = 1; k <= 50; ++k) sevens(k) = 7;
    listio::write_formatted(20, "(50I50)", sevens);
    report("event", "long record");
    listio::write_formatted(20, "('',I4)", 201);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0);
  // 170 records of 6 bytes leave 4 bytes of room; the 171st fills the
  // buffer, which goes up to the end of the 170th. The record of 2502 bytes
  // fills it after the 200th: it goes up to there, then the two blocks
  // that lie inside the long record go whole.
  EXPECT_EQ(r.values("event"),
            (std::vector<std::string>{"record 170", "write 1020", "record 171", "record 200", "write 180",
                                      "write 1024", "write 1024", "long record", "write 460"}));
  std::string expected;
  for (int k = 1; k <= 201; ++k) {
    std::string digits = std::to_string(k);
    expected += std::string(4 - digits.size(), ' ') + digits + "\r\n";
    for (int i = 0; k == 200 && i < 50; ++i) expected += std::string(49, ' ') + "7";
    if (k == 200) expected += "\r\n";
  }
  EXPECT_EQ(r.files["prost.dat"], expected);
}

// One record of twice the console's output block: it outgrows the room
// the console lends in its block, and the record's own storage, with
// fields already in place, and crosses the console's block end. Every
// field arrives once, in order; on the console the first blank is line
// control. The records of 600 characters after it, a literal of 300 and
// 50 fields, outgrow the room left before a block end, at the literal or
// at a field, into the storage the long record left.
TEST(FormattedWrite, ARecordLongerThanItsRoomKeepsEveryField) {
  constexpr std::int32_t fields = long_record_fields;
  constexpr int medium_records = 500;
  std::string record;
  for (std::int32_t k = 1; k <= fields; ++k) record += harness::right(k, 6);
  const std::string literal(300, 'x');
  std::string medium = literal;
  for (std::int32_t k = 1; k <= 50; ++k) medium += harness::right(k, 6);
  for (bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "file");
    result r = run_body({}, [console, &literal] {
      listio::list<std::int32_t> values;
      values.allocate(fields);
      for (std::int32_t k = 1; k <= fields; ++k) values(k) = k;
      if (!console) listio::open(20, "prost.dat");
      const std::int32_t unit = console ? default_output_unit : 20;
      int status = listio::write_formatted(unit, long_record_format, values);
      listio::list<std::int32_t> first_fifty;
      first_fifty.allocate(50);
      for (std::int32_t k = 1; k <= 50; ++k) first_fifty(k) = k;
      const std::string format = "('" + literal + "',50I6)";
      for (int i = 0; i < medium_records; ++i) status |= listio::write_formatted(unit, format, first_fifty);
      return status;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    const std::string shown = console ? r.out : r.files["prost.dat"];
    std::string expected = console ? record.substr(1) + "\r\n" : record + "\r\n";
    for (int i = 0; i < medium_records; ++i) expected += (console ? medium.substr(1) : medium) + "\r\n";
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected) << show(shown.substr(0, 200));
  }
}

// Two such records on the console: the first grows the record's own
// storage, the second begins in the room the console lends after it and
// outgrows that room into the storage, which still holds the first
// record's fields. Both arrive whole.
TEST(FormattedWrite, ALongRecordMovesIntoTheStorageAnEarlierOneGrew) {
  constexpr std::int32_t fields = long_record_fields;
  std::string expected;
  for (std::int32_t first : {1, fields + 1}) {
    std::string record;
    for (std::int32_t k = first; k < first + fields; ++k) record += harness::right(k, 6);
    expected += record.substr(1) + "\r\n";
  }
  result r = run_body({}, [] {
    listio::list<std::int32_t> values;
    values.allocate(fields);
    for (std::int32_t first : {1, fields + 1}) {
      for (std::int32_t k = 1; k <= fields; ++k) values(k) = first + k - 1;
      listio::write_formatted(default_output_unit, long_record_format, values);
    }
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected) << show(r.out.substr(0, 200));
}

// A statement whose items run out inside a group leaves it open; the next
// statement starts its format afresh, however many did so before: of 40
// statements, those with one item stop in the group, those with two finish
// it and place the literal after it.
TEST(FormattedWrite, EachStatementStartsItsGroupsAfresh) {
  result r = run_body({}, [] {
    listio::open(20, "prost.dat");
    for (std::int32_t k = 1; k <= 40; ++k) {
      if (k % 2 == 1)
        listio::write_formatted(20, "(2(I3),'!')", k);
      else
        listio::write_formatted(20, "(2(I3),'!')", k, k);
    }
    return 0;
  });
  std::string expected;
  for (std::int32_t k = 1; k <= 40; ++k)
    expected +=
        k % 2 == 1 ? harness::right(k, 3) + "\r\n" : harness::right(k, 3) + harness::right(k, 3) + "!\r\n";
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.files["prost.dat"]), show(expected));
}

// The address space the process has mapped now, in bytes.
rlim_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// Each statement compiles its format anew: what one statement's literals
// took is not kept by the next, so many statements run in bounded memory.
TEST(FormattedWrite, ManyStatementsRunInBoundedMemory) {
  if (!harness::address_space_limits_work())
    GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  result r = run_body({}, [] {
    const std::string format = "('" + std::string(4000, 'a') + "',I1)";
    listio::open(20, "/dev/null");
    // 40000 statements of 4000 literal characters: 160 MB if kept.
    const rlim_t limit = address_space_in_use() + (rlim_t{64} << 20);
    const rlimit bound{limit, limit};
    report("limited", ::setrlimit(RLIMIT_AS, &bound));
    for (int i = 0; i < 40000; ++i) listio::write_formatted(20, format.c_str(), 5);
    report("statements", 40000);
    return 0;
  });
  EXPECT_EQ(r.value("limited"), 0);
  EXPECT_EQ(r.value("statements"), 40000) << show(r.err.substr(0, 500));
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
