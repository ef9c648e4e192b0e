// Memory units: a unit connected to the caller's string, read record by
// record as the string stands, written by appending records, cut by a write
// after reads, rewound, closed and connected again, and named in reports.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"

namespace {

using harness::cat;
using harness::number;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using harness::unit_report;
using listio::catch_end;
using listio::catch_none;

// The values of the statements read from `text` on unit 20, one statement
// of two integers after another until one meets the end, reported in order
// as "a b".
std::vector<std::string> pairs_read(const std::string& text) {
  result r = run_body({}, [&] {
    std::string memory = text;
    listio::open_memory(20, memory);
    for (;;) {
      std::int32_t a = 0, b = 0;
      const int status = listio::read(20, catch_end, a, b);
      if (status != 0) {
        report("status", status);
        break;
      }
      report("pair", cat({number(a), " ", number(b)}));
    }
    report("text", memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), -1);
  EXPECT_EQ(r.value("text"), text) << "reading changed the string";
  return r.values("pair");
}

TEST(MemoryUnit, RecordsReadTheSameWhateverTheirLineEnds) {
  struct row {
    const char* name;
    const char* text;
    std::vector<std::string> pairs;
  };
  const row rows[] = {
      {"crlf", "1 2\r\n3 4\r\n", {"1 2", "3 4"}},
      {"lf", "1 2\n3 4\n", {"1 2", "3 4"}},
      {"last without line end", "1 2\n3 4", {"1 2", "3 4"}},
      {"crlf, last without line end", "1 2\r\n3 4", {"1 2", "3 4"}},
      {"a lone cr ends the record", "1\r2\n3 4 5\n", {"1 3"}},
      {"values across records", "1\n\n2 3\n4 5\n", {"1 2", "4 5"}},
      {"empty", "", {}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pairs_read(c.text), c.pairs);
  }
}

// Records longer than the connection's buffer, and many of them.
TEST(MemoryUnit, LongStringAcrossManyRecords) {
  std::string text;
  std::int64_t expected = 0;
  for (int i = 1; i <= 3000; ++i) {
    const std::size_t padding = i % 700 == 0 ? 2500 : static_cast<std::size_t>(i % 13);
    text += cat({std::string(padding, ' '), number(i), i % 2 == 0 ? "\r\n" : "\n"});
    expected += i;
  }
  result r = run_body({}, [&] {
    std::string memory = text;
    listio::open_memory(20, memory);
    std::int64_t sum = 0;
    std::int32_t count = 0;
    for (std::int32_t value = 0; listio::read(20, catch_end, value) == 0; ++count) sum += value;
    report("sum", sum);
    report("count", count);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("count"), 3000);
  EXPECT_EQ(r.value("sum"), expected);
}

TEST(MemoryUnit, WritesAppendRecordsEndedByLf) {
  result r = run_body({}, [] {
    std::string memory = "staro\n";
    listio::open_memory(20, memory);
    listio::write(20, "novo");
    report("after one statement", memory);
    for (std::int32_t prime : {2, 1009}) listio::write_formatted(20, "('',I4)", prime);
    listio::write_formatted(20, "('0',I1)", 1);  // line control only on the console
    report("text", memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("after one statement"), "staro\n novo\n");
  EXPECT_EQ(r.value("text"), "staro\n novo\n   2\n1009\n01\n");
}

// The first write after connecting appends; one after reads cuts the string
// where reading reached, as a file is cut.
TEST(MemoryUnit, WriteAfterReadsCutsAtTheReadPosition) {
  struct row {
    int statements_read;
    const char* expected;
  };
  const row rows[] = {
      {0, "1 2\n3 4\n5 6\n novo\n dalje\n"},
      {1, "1 2\n novo\n dalje\n"},
      {2, "1 2\n3 4\n novo\n dalje\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(number(c.statements_read) + " reads");
    result r = run_body({}, [&] {
      std::string memory = "1 2\n3 4\n5 6\n";
      listio::open_memory(20, memory);
      std::int32_t value = 0;
      for (int i = 0; i < c.statements_read; ++i) listio::read(20, catch_none, value);
      listio::write(20, "novo");
      listio::write(20, "dalje");
      report("text", memory);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("text"), c.expected);
  }
}

// Reading goes on from where it reached: after a cut, the records written.
TEST(MemoryUnit, ReadAfterAWriteTakesTheRecordsWritten) {
  result r = run_body({}, [] {
    std::string memory = "1\n2\n";
    listio::open_memory(20, memory);
    std::int32_t first = 0, second = 0, third = 0;
    listio::read(20, catch_none, first);
    listio::write(20, 7, 8);
    listio::read(20, catch_none, second, third);
    report("values", cat({number(first), " ", number(second), " ", number(third)}));
    report("end", listio::read(20, catch_end, first));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("values"), "1 7 8");
  EXPECT_EQ(r.value("end"), -1);
}

// The string as it stands when a statement reads it: what the caller
// changed between statements is read from the position reached.
TEST(MemoryUnit, StringChangedBetweenStatementsIsReadAsItStands) {
  struct row {
    const char* name;
    const char* text;
    std::function<void(std::string&)> change;
    std::int32_t expected;
  };
  const row rows[] = {
      {"appended", "1\n", [](std::string& s) { s += "2\n"; }, 2},
      {"replaced after the first record", "1\n2\n", [](std::string& s) { s = "1\n9 8\n"; }, 9},
      {"replaced whole", "1\n2\n", [](std::string& s) { s = "5\n6\n"; }, 6},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    result r = run_body({}, [&] {
      std::string memory = c.text;
      listio::open_memory(20, memory);
      std::int32_t first = 0, second = 0;
      listio::read(20, catch_none, first);
      c.change(memory);
      listio::read(20, catch_none, second);
      report("second", second);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("second"), c.expected);
  }
}

// The end of the string is the end of file: -1 with catch_end, again for
// text appended afterwards, until rewind_unit reads from the start.
TEST(MemoryUnit, EndOfFileMarkStaysUntilRewind) {
  result r = run_body({}, [] {
    std::string memory = "4\n";
    listio::open_memory(20, memory);
    std::int32_t value = 0;
    report("first", listio::read(20, catch_end, value));
    report("at the end", listio::read(20, catch_end, value));
    memory += "5\n";
    report("after appending", listio::read(20, catch_end, value));
    listio::rewind_unit(20);
    std::int32_t a = 0, b = 0;
    report("after rewind", listio::read(20, catch_end, a));
    listio::read(20, catch_end, b);
    report("values", cat({number(a), " ", number(b)}));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("first"), 0);
  EXPECT_EQ(r.value("at the end"), -1);
  EXPECT_EQ(r.value("after appending"), -1);
  EXPECT_EQ(r.value("after rewind"), 0);
  EXPECT_EQ(r.value("values"), "4 5");
}

TEST(MemoryUnit, RewindReadsAgainAndAWriteThenCutsAtTheStart) {
  result r = run_body({}, [] {
    std::string memory = "1\n2\n";
    listio::open_memory(20, memory);
    std::int32_t a = 0, b = 0, c = 0;
    listio::read(20, catch_none, a);
    listio::read(20, catch_none, b);
    listio::rewind_unit(20);
    listio::read(20, catch_none, c);
    report("values", cat({number(a), " ", number(b), " ", number(c)}));
    listio::rewind_unit(20);
    listio::write(20, "novo");
    report("text", memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("values"), "1 2 1");
  EXPECT_EQ(r.value("text"), " novo\n");
}

// Closed, the unit leads nowhere and the string is left as it is;
// connected again, it reads from the start.
TEST(MemoryUnit, CloseAndConnectAgain) {
  result r = run_body({}, [] {
    std::string memory = "1\n2\n";
    listio::open_memory(20, memory);
    std::int32_t value = 0;
    listio::read(20, catch_none, value);
    listio::close(20);
    report("closed", listio::read(20, listio::catch_all, value));
    listio::open_memory(20, memory);
    listio::read(20, catch_none, value);
    report("again", value);
    listio::open(20, "prost.dat");  // a file replaces the string
    listio::write(20, "datoteka");
    report("text", memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("closed"), 6419);
  EXPECT_EQ(r.value("again"), 1);
  EXPECT_EQ(r.value("text"), "1\n2\n");
  EXPECT_EQ(r.files["prost.dat"], " datoteka\r\n");
}

// Each unit reads from its own position; what one writes the other reads.
TEST(MemoryUnit, TwoUnitsShareOneString) {
  result r = run_body({}, [] {
    std::string memory;
    listio::open_memory(20, memory);
    listio::open_memory(21, memory);
    listio::write(20, "3 4");
    std::int32_t a = 0, b = 0;
    listio::read(21, catch_none, a, b);
    report("read", cat({number(a), " ", number(b)}));
    report("text", memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("read"), "3 4");
  EXPECT_EQ(r.value("text"), " 3 4\n");
}

TEST(MemoryUnit, ReportsNameTheUnit) {
  struct row {
    const char* name;
    std::int32_t unit;
    const char* text;
    std::function<void(std::int32_t unit)> statements;
    std::string expected;
  };
  const auto read_two = [](std::int32_t unit) {
    std::int32_t a = 0, b = 0;
    listio::read(unit, catch_none, a, b);
  };
  const row rows[] = {
      {"end of file", 20, "1\n", read_two, unit_report(6501, "READ", "memory 20")},
      {"no integer", 20, "1 abc\n", read_two, unit_report(6101, "READ", "memory 20")},
      {"a negative unit number", -7, "", read_two, unit_report(6501, "READ", "memory -7")},
      {"write after the end", 20, "",
       [](std::int32_t unit) {
         std::int32_t a = 0;
         listio::read(unit, catch_end, a);
         listio::write(unit, "x");
       },
       unit_report(6405, "WRITE", "memory 20")},
      {"the hint names the record", 20, "1\n2 abc\n",
       [&](std::int32_t unit) {
         listio::set_diagnostics(true);
         std::int32_t a = 0, b = 0, c = 0;
         listio::read(unit, catch_none, a);
         listio::read(unit, catch_none, b, c);
       },
       unit_report(6101, "READ", "memory 20") + "- at record 2 of memory 20: \"abc\"\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    result r = run_body({}, [&] {
      std::string memory = c.text;
      listio::open_memory(c.unit, memory);
      c.statements(c.unit);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.expected) << show(r.err);
  }
}

// The open statement names the unit it connects.
TEST(MemoryUnit, SixtySecondConnectionIsRefusedNamingTheUnit) {
  result r = run_body({}, [] {
    static std::string memory;
    for (std::int32_t unit = 1; unit <= 61; ++unit) listio::open_memory(unit, memory);
    listio::open_memory(62, memory);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6418, "OPEN", "memory 62")) << show(r.err);
}

TEST(MemoryUnit, UnitOutOfRangeIsReturned) {
  result r = run_body({}, [] {
    std::string memory;
    report("status", listio::open_memory(40000, memory));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("status"), 6314);
}

}  // namespace
