// List-directed input: the value scanner, separators, repeat counts, record
// ends and the end of file, read from a file unit and from the console.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "connection.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/io.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::cat;
using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using harness::stream;
using harness::unit_report;

constexpr std::int32_t unit = 10;
constexpr std::int32_t unchanged_integer = 99;  // every item starts with it
constexpr float unchanged_real = 99.0f;

std::string real_text(float value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Runs one read statement per entry of `statements` (one letter per item:
// i integer, r real), leaving a statement at its first nonzero status as a
// program testing every call does. Reports "status:item,item" for each
// statement once it is over, so an uncaught error shows what came before.
void read_statements(std::int32_t from, int flags, const std::vector<std::string>& statements) {
  for (const std::string& kinds : statements) {
    std::vector<std::int32_t> integers(kinds.size(), unchanged_integer);
    std::vector<float> reals(kinds.size(), unchanged_real);
    int status = listio::begin_read(from, flags);
    for (std::size_t k = 0; status == 0 && k < kinds.size(); ++k)
      status = kinds[k] == 'r' ? listio::read_real(&reals[k]) : listio::read_integer(&integers[k]);
    if (status == 0) status = listio::end_read();
    std::string line = std::to_string(status) + ":";
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      if (k > 0) line += ",";
      line += kinds[k] == 'r' ? real_text(reals[k]) : std::to_string(integers[k]);
    }
    report("statement", line);
  }
}

// The statements reported, each followed by ";".
std::string statements_seen(const result& r) {
  std::string seen;
  for (const std::string& statement : r.values("statement")) seen += statement + ";";
  return seen;
}

result read_file(const std::string& data, int flags, const std::vector<std::string>& statements) {
  options o;
  o.files["in.dat"] = data;
  return run_body(o, [flags, statements] {
    listio::open(unit, "in.dat");
    read_statements(unit, flags, statements);
    return 0;
  });
}

struct read_case {
  const char* what;
  std::string data;                     // the contents of the file read
  std::vector<std::string> statements;  // item kinds of each statement
  std::string expected;                 // "status:items;" per statement
};

void check_cases(const std::vector<read_case>& cases) {
  for (const read_case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", data " + show(c.data));
    result r = read_file(c.data, -1, c.statements);
    EXPECT_EQ(statements_seen(r), c.expected);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    // Reading leaves the file as it was.
    EXPECT_EQ(r.files["in.dat"], c.data);
  }
}

TEST(ListInput, SeparatorsAndNullValues) {
  check_cases({
      {"two commas enclose a null", "1,,3\n", {"iii"}, "0:1,99,3;"},
      {"blanks around a comma form one separator", "5 , 6\n", {"ii"}, "0:5,6;"},
      {"tabs separate", "5\t6\n", {"ii"}, "0:5,6;"},
      {"a comma at the statement start is a null", ",5\n", {"ii"}, "0:99,5;"},
      {"the comma after a record end belongs to that separator", "1\n,2\n", {"ii"}, "0:1,2;"},
      {"comma at record end, comma at the next start: a null", "1,\n,2\n", {"iii"}, "0:1,99,2;"},
      {"the comma separates 2 and 5 in a real", "2,5\n7\n", {"r", "i"}, "0:2;0:7;"},
      {"a comma at the end of a record is only a separator", "1,\n2\n", {"ii"}, "0:1,2;"},
  });
}

TEST(ListInput, SlashLeavesTheRemainingItems) {
  check_cases({
      {"the rest of the record is skipped", "1 2 / 3\n4\n", {"iii", "i"}, "0:1,2,99;0:4;"},
      {"the value before the slash is converted", "4/\n", {"ii"}, "0:4,99;"},
      {"a slash alone", "/\n5\n", {"ii", "i"}, "0:99,99;0:5;"},
  });
}

TEST(ListInput, RepeatCounts) {
  check_cases({
      {"count and value", "3*7\n", {"iii"}, "0:7,7,7;"},
      {"a count of one", "1*7 8\n", {"ii"}, "0:7,8;"},
      {"count alone: nulls", "3*\n", {"iii"}, "0:99,99,99;"},
      {"count then blank: nulls", "2* 5\n", {"iii"}, "0:99,99,5;"},
      {"a count shorter than the list", "2*7 8\n", {"iii"}, "0:7,7,8;"},
      {"a count longer than the list loses the rest", "4*7\n8\n", {"ii", "i"}, "0:7,7;0:8;"},
      {"a repeated real", "2*1.5\n", {"rr"}, "0:1.5,1.5;"},
      // A negative count stays pending for every remaining item.
      {"negative count", "-1*5\n8\n", {"iiii", "i"}, "0:5,5,5,5;0:8;"},
      {"the most negative count", "-2147483648*6\n", {"iii"}, "0:6,6,6;"},
      {"zero count", "0*5\n", {"i"}, "6502:99;"},
      {"empty count", "*5\n", {"i"}, "6502:99;"},
      {"second count", "2*3*4\n", {"iii"}, "6503:99,99,99;"},
      {"a count with a letter", "x*5\n", {"i"}, "6101:99;"},
  });
}

TEST(ListInput, RepeatedNullEndedByRecordEndAdvancesOnce) {
  // The record end after "3*" ends the value and has already moved to the
  // next record, so the end of the statement must not skip another one.
  check_cases({
      {"nulls fill the list", "3*\n9\n", {"iii", "i"}, "0:99,99,99;0:9;"},
      {"nulls beyond the list", "5*\n9\n", {"ii", "i"}, "0:99,99;0:9;"},
      {"after a value", "1,3*\n5\n6\n", {"iiii", "i"}, "0:1,99,99,99;0:5;"},
      {"with CR LF", "2*\r\n9\r\n", {"ii", "i"}, "0:99,99;0:9;"},
  });
}

TEST(ListInput, StatementsConsumeWholeRecords) {
  check_cases({
      {"one item on a record of two values", "1 2\n3\n", {"i", "i"}, "0:1;0:3;"},
      {"one value per record, empty record between", "1\n\n2\n", {"ii"}, "0:1,2;"},
      {"blank records between", "1\n   \n\t\n2\n", {"ii"}, "0:1,2;"},
      {"a statement without items skips one record", "1\n2\n", {"", "i"}, "0:;0:2;"},
      {"trailing blanks after the last value", "1   \n2\n", {"i", "i"}, "0:1;0:2;"},
      {"a last record without line end", "1\n2", {"i", "i"}, "0:1;0:2;"},
      {"values spread over records", "1 2\n3\n4 5 6\n", {"iiiii", "i"}, "0:1,2,3,4,5;-1:99;"},
  });
}

TEST(ListInput, ValuesAndRecordEndsAcrossBufferRefills) {
  constexpr std::size_t block = listio::detail::file_input_block_size;
  check_cases({
      {"a value split by a refill", std::string(block - 4, ' ') + "12345 7\n", {"ii"}, "0:12345,7;"},
      {"CR and LF in different blocks", std::string(block - 2, ' ') + "5\r\n6\n", {"i", "i"}, "0:5;0:6;"},
      {"a skipped record rest split by a refill",
       "1 " + std::string(block + 500, '9') + "\n2\n",
       {"i", "i"},
       "0:1;0:2;"},
  });
}

TEST(ListInput, CarriageReturnsEndRecords) {
  check_cases({
      {"CR LF, one item", "1 2\r\n3\r\n", {"i", "i"}, "0:1;0:3;"},
      {"CR LF, one value per record", "1\r\n\r\n2\r\n", {"ii"}, "0:1,2;"},
      {"CR LF without a final line end", "1\r\n2", {"ii"}, "0:1,2;"},
      {"a lone CR ends the record; the rest of the line is not read", "1\r2\n3\n", {"ii"}, "0:1,3;"},
  });
}

TEST(ListInput, ValueTextReachesTheConversion) {
  const std::string long_integer(600, '9');
  const std::string padded_integer = std::string(600, '0') + "42";
  // 700 characters; cut anywhere before its end it would lose the exponent.
  const std::string long_real = std::string(695, '0') + "1.5E2";
  // The longest value text taken is 65536 characters.
  const std::string longest_integer = std::string(65535, '0') + "7";
  const std::string longest_real = std::string(65533, '0') + "1.5";
  check_cases({
      {"integer forms", "16#FF -2147483648 + -\n", {"iiii"}, "0:255,-2147483648,0,0;"},
      {"letter digits in either case", "16#ff 36#Zz 11#a 2#101\n", {"iiii"}, "0:255,1295,10,5;"},
      {"real forms", "1.5E3 1.5D3 1.5+3 1500\n", {"rrrr"}, "0:1500,1500,1500,1500;"},
      {"Ctrl-Z as a whole value into an integer", "\x1a\n", {"i"}, "0:0;"},
      {"Ctrl-Z as a whole value into a real", "\x1a\n", {"r"}, "6103:99;"},
      {"a 600-digit integer", long_integer + " 5\n", {"i", "i"}, "6100:99;0:5;"},
      {"a 602-digit integer with leading zeros", padded_integer + "\n", {"i"}, "0:42;"},
      {"a 700-character real", long_real + " 7\n", {"ri"}, "0:150,7;"},
      {"the longest integer text", longest_integer + " 5\n", {"ii"}, "0:7,5;"},
      {"an integer text one character longer", "0" + longest_integer + " 5\n", {"ii"}, "6100:99,99;"},
      {"the longest real text", longest_real + " 5\n", {"ri"}, "0:1.5,5;"},
      {"a real text one character longer", "0" + longest_real + " 5\n", {"ri"}, "6103:99,99;"},
      {"a real beyond the single range", "1e39 1e400 1e-50\n", {"r", "r", "r"}, "6104:99;6102:99;0:0;"},
  });
}

TEST(ListInput, QuotedAndParenthesizedValuesAreRefused) {
  check_cases({
      {"apostrophe", "'a' 5\n", {"i"}, "6504:99;"},
      {"quotation mark", "\"7\"\n", {"i"}, "6504:99;"},
      {"parentheses", "(1,2)\n", {"r"}, "6504:99;"},
      // The rest of a record ended by a lone CR is skipped, quotes included.
      {"a lone CR inside quotes ends the record", "'a\rX'Y\nZ' 5\n", {"i", "i"}, "6504:99;0:5;"},
      {"a quote inside a plain value is a character of it", "1'2\n", {"i"}, "6101:99;"},
      {"a doubled quote inside quotes stands for one", "'it''s 5' 7\n", {"i", "i"}, "6504:99;0:7;"},
      {"a quoted value over two records", "'a\nb' 7\n", {"i", "i"}, "6504:99;0:7;"},
      {"a repeat mark after the closing quote", "'a'*2 7\n", {"i", "i"}, "6504:99;0:7;"},
      {"a parenthesis after the closing quote", "'a'(b) 7\n", {"i", "i"}, "6504:99;0:7;"},
      {"a repeat mark that makes it too long",
       cat({"'a'", std::string(65535, '1'), "*11\n"}),
       {"i"},
       "6504:99;"},
      // The search for the closing quote stops at the longest value.
      {"an unclosed quote", cat({"'", std::string(70000, 'x'), "\n"}), {"i"}, "6504:99;"},
  });
}

TEST(ListInput, CaughtErrorLeavesThePositionAfterTheValue) {
  // No record advance after a caught error: the next statement goes on
  // after the failing value and its separator.
  check_cases({
      {"real text into an integer", "1.5 7\n8\n", {"i", "i", "i"}, "6101:99;0:7;0:8;"},
      {"failing second item keeps the first", "3 abc,4\n", {"ii", "i"}, "6101:3,99;0:4;"},
      {"value ended by the record end", "abc\n4\n", {"i", "i"}, "6101:99;0:4;"},
      // A quote inside a plain value is a character of it, its separator
      // still the value's: the comma after it is consumed, the next makes a null.
      {"a quote inside the value", "1'2,,4\n", {"i", "ii"}, "6101:99;0:99,4;"},
  });
}

TEST(ListInput, EndOfFileWhileSeekingAValue) {
  check_cases({
      {"empty file", "", {"i"}, "-1:99;"},
      {"converted items keep their values", "1 2\n", {"iii"}, "-1:1,2,99;"},
      {"after empty records", "1\n\n \n", {"iii"}, "-1:1,99,99;"},
      {"a later statement", "5\n", {"i", "i"}, "0:5;-1:99;"},
      {"the record advance of a statement without items", "", {""}, "-1:;"},
  });
}

TEST(ListInput, EndOfFileIsCaughtByEitherFlag) {
  for (listio::catch_set flags : {listio::catch_end, listio::catch_error, listio::catch_all}) {
    SCOPED_TRACE(static_cast<int>(flags));
    result r = read_file("1\n", flags, {"ii"});
    EXPECT_EQ(statements_seen(r), "-1:1,99;");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

TEST(ListInput, UncaughtConditionsEndTheRunWithAReport) {
  struct uncaught {
    std::string data;
    int flags;
    std::vector<std::string> statements;
    std::string out;  // the statements finished before
    std::string err;
  } cases[] = {
      {"", 0, {"i"}, "", unit_report(6501, "READ", "in.dat")},
      {"1 2\n", 0, {"iii"}, "", unit_report(6501, "READ", "in.dat")},
      {"4\n", 0, {"i", "i"}, "0:4;", unit_report(6501, "READ", "in.dat")},
      {"", 0, {""}, "", unit_report(6501, "READ", "in.dat")},
      {"1.5\n", 0, {"i"}, "", unit_report(6101, "READ", "in.dat")},
      // catch_end alone does not catch other errors.
      {"abc\n", listio::catch_end, {"i"}, "", unit_report(6101, "READ", "in.dat")},
      {"2147483648\n", 0, {"i"}, "", unit_report(6100, "READ", "in.dat")},
      {"0*1\n", 0, {"i"}, "", unit_report(6502, "READ", "in.dat")},
      {"'x'\n", 0, {"r"}, "", unit_report(6504, "READ", "in.dat")},
  };
  for (const uncaught& c : cases) {
    SCOPED_TRACE(show(c.data));
    result r = read_file(c.data, c.flags, c.statements);
    EXPECT_EQ(statements_seen(r), c.out);
    EXPECT_EQ(r.err, c.err) << show(r.err);
    EXPECT_EQ(r.exit_status, 1);
  }
}

listio::detail::os_error read_failing(listio::detail::native_handle handle, void* bytes, std::size_t count,
                                      std::size_t* done) {
  if (handle <= 2) return listio::detail::system_platform().read(handle, bytes, count, done);
  return listio::detail::os_error::other;  // an I/O fault
}

TEST(ListInput, CatchValueCatchesOnlyAValueThatIsNoValueOfItsItem) {
  struct catch_case {
    std::string data;
    std::string kinds;  // of the one statement
    int flags;
    std::int32_t from = unit;
    bool failing_reads = false;
    std::string seen;  // the statement, when it returns
    std::string err;
  } cases[] = {
      // Every value error, caught: the statement returns its number.
      {"2147483648\n", "i", listio::catch_value, unit, false, "6100:99;", ""},
      {"abc\n", "i", listio::catch_value, unit, false, "6101:99;", ""},
      {"1e400\n", "r", listio::catch_value, unit, false, "6102:99;", ""},
      {"x\n", "r", listio::catch_value, unit, false, "6103:99;", ""},
      {"1e39\n", "r", listio::catch_value, unit, false, "6104:99;", ""},
      {"16#F#F\n", "i", listio::catch_value, unit, false, "6302:99;", ""},
      {"37#1\n", "i", listio::catch_value, unit, false, "6303:99;", ""},
      {"0*5\n", "i", listio::catch_value, unit, false, "6502:99;", ""},
      {"2*3*4\n", "ii", listio::catch_value, unit, false, "6503:99,99;", ""},
      {"'x'\n", "i", listio::catch_value, unit, false, "6504:99;", ""},
      // The end of the file takes catch_end; a failure of the file or the
      // unit is reported.
      {"1\n", "ii", listio::catch_value, unit, false, "", unit_report(6501, "READ", "in.dat")},
      {"1\n", "ii", listio::catch_end + listio::catch_value, unit, false, "-1:1,99;", ""},
      {"1\n", "i", listio::catch_end + listio::catch_value, unit, true, "",
       unit_report(6500, "READ", "in.dat")},
      {"1\n", "i", listio::catch_end + listio::catch_value, 30, false, "", unit_report(6419, "READ", "")},
  };
  for (const catch_case& c : cases) {
    SCOPED_TRACE(show(c.data) + " from " + std::to_string(c.from));
    options o;
    o.files["in.dat"] = c.data;
    result r = run_body(o, [&c] {
      listio::open(unit, "in.dat");
      if (c.failing_reads) listio::detail::platform().read = read_failing;
      read_statements(c.from, c.flags, {c.kinds});
      return 0;
    });
    EXPECT_EQ(statements_seen(r), c.seen);
    EXPECT_EQ(r.err, c.err) << show(r.err);
    EXPECT_EQ(r.exit_status, c.err.empty() ? 0 : 1);
  }
}

TEST(ListInput, CountingLoopStopsAtTheFirstCaughtCondition) {
  struct loop_case {
    std::string data;
    int count;   // values counted
    int status;  // the status that stopped the loop
    int next;    // the next value read
  } cases[] = {
      {"1\n2\n1.5\n4\n", 2, 6101, 4},
      {"7\n1E3\n4\n", 1, 6101, 4},
      {"1\n2\n3\n", 3, -1, 99},
  };
  for (const loop_case& c : cases) {
    SCOPED_TRACE(show(c.data));
    options o;
    o.files["in.dat"] = c.data;
    result r = run_body(o, [] {
      listio::open(unit, "in.dat");
      std::int32_t scratch = 0;
      int count = 0;
      int status;
      while ((status = listio::read(unit, listio::catch_all, scratch)) == 0) ++count;
      // After an error the unit is just past the failing value; after the
      // end of file it reports the end again.
      std::int32_t next = unchanged_integer;
      listio::read(unit, listio::catch_all, next);
      report("count", count);
      report("status", status);
      report("next", next);
      return 0;
    });
    EXPECT_EQ(r.value("count"), c.count);
    EXPECT_EQ(r.value("status"), c.status);
    EXPECT_EQ(r.value("next"), c.next);
    EXPECT_EQ(r.exit_status, 0);
  }
}

// Reads two integers from the console and writes them back.
int read_two_from_console() {
  listio::write(listio::default_output_unit, "n?");
  std::int32_t first = unchanged_integer;
  std::int32_t second = unchanged_integer;
  listio::read(listio::default_input_unit, listio::catch_none, first);
  listio::read(listio::default_input_unit, listio::catch_none, second);
  listio::write(listio::default_output_unit, first, second);
  return 0;
}

TEST(ListInputConsole, TerminalLinesAnswerReads) {
  // Each answer is sent only once the prompt's line end has arrived, so the
  // read must end the open line before it waits. Empty lines give no value;
  // values after the first on a line are dropped with the line.
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  o.dialogue = {{"n?\r\n", "\n\r\n5 6\n7\r\n"}};
  result r = run_body(o, read_two_from_console);
  EXPECT_EQ(r.out, "n?\r\n          5           7\r\n") << show(r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(ListInputConsole, RedirectedInputAnswersReads) {
  // The console reads blocks of 132 bytes: the second input splits the
  // first value between two of them.
  for (std::string input : {std::string("\n5 6\r\n\r\n7\n"), std::string(129, ' ') + "00005 6\n7"}) {
    for (stream s : {stream::pipe, stream::file}) {
      SCOPED_TRACE(std::string(s == stream::pipe ? "pipe " : "file ") + show(input));
      options o;
      o.input = s;
      o.input_bytes = input;
      result r = run_body(o, read_two_from_console);
      // Without a shared terminal the prompt's line end comes with the next record.
      EXPECT_EQ(r.out, "n?\r\n          5           7\r\n") << show(r.out);
      EXPECT_EQ(r.exit_status, 0);
    }
  }
}

TEST(ListInputConsole, EndOfConsoleInputIsReportedNamingCon) {
  struct end_case {
    const char* what;
    stream input;
    std::string typed;  // after the prompt
  } cases[] = {
      {"Ctrl-D at the start of a terminal line", stream::terminal, "\x04"},
      {"Ctrl-D after a value line", stream::terminal, "5\n\x04"},
      {"a terminal line ending in Ctrl-Z", stream::terminal, "\x1a\r\n"},
      {"end of redirected input", stream::pipe, ""},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.what);
    options o;
    o.input = c.input;
    o.output = c.input;
    if (c.input == stream::terminal) {
      o.dialogue = {{"n?\r\n", c.typed}};
    } else {
      o.input_bytes = c.typed;
    }
    result r = run_body(o, read_two_from_console);
    EXPECT_EQ(r.out, "n?\r\n") << show(r.out);
    EXPECT_EQ(r.err, unit_report(6501, "READ", "CON")) << show(r.err);
    EXPECT_EQ(r.exit_status, 1);
  }
}

}  // namespace
