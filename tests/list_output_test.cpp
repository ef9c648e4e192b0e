// List-directed output: the layout of items into records (in-process), and
// the bytes that reach the console and files in a real run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "list_layout.h"
#include "listio/io.h"
#include "platform.h"
#include "record_output.h"

namespace {

using harness::blanks;
using harness::options;
using harness::result;
using harness::run_body;
using harness::show;
using harness::stream;
using harness::stream_name;
using listio::detail::list_layout;
using listio::detail::record_output;

// A text item passed with a negative length.
struct negative_text {
  std::int32_t length;
};

using item = std::variant<std::int32_t, float, std::string, negative_text>;
using records = std::vector<std::string>;

// Letters without blanks, so that where a text is split stays visible.
std::string letters(int n, int from = 0) {
  std::string text;
  for (int i = from; i < from + n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

listio::detail::record_room collect(void* destination, const char* bytes, std::size_t length) {
  static_cast<records*>(destination)->emplace_back(bytes, length);
  return {};
}

records lay_out(const std::vector<item>& list) {
  records out;
  record_output output;
  output.direct_to(collect, &out);
  list_layout layout;
  layout.start();
  for (const item& i : list) {
    if (auto* n = std::get_if<std::int32_t>(&i))
      layout.integer(output, *n);
    else if (auto* r = std::get_if<float>(&i))
      layout.real(output, *r);
    else if (auto* t = std::get_if<std::string>(&i))
      layout.text(output, *t);
    else
      layout.text(output, "");  // a negative length counts as none
  }
  layout.finish(output);
  return out;
}

std::string describe(const records& rs) {
  std::string text;
  for (const std::string& r : rs) text += show(r) + "\n";
  return text;
}

struct layout_case {
  const char* name;
  std::vector<item> items;
  records expected;  // each with its leading blank
};

constexpr std::int32_t int_min = -2147483647 - 1;

std::string integers_7_to_12() {
  std::string r;
  for (int i = 7; i <= 9; ++i) r += blanks(11) + std::to_string(i);
  for (int i = 10; i <= 12; ++i) r += blanks(10) + std::to_string(i);
  return r;
}

const std::vector<layout_case> layout_cases = {
    {"prime count line",
     {std::string("U zadatom nizu od "), 5, std::string(" brojeva ima "), 3,
      std::string(" prostih brojeva.")},
     {" U zadatom nizu od " + blanks(10) + "5 brojeva ima " + blanks(10) + "3 prostih brojeva."}},
    {"count line",
     {std::string("niz ima "), 500, std::string(" clanova")},
     {" niz ima " + blanks(8) + "500 clanova"}},
    {"two integers", {3, 4}, {blanks(11) + "3" + blanks(11) + "4"}},
    {"one integer", {7}, {blanks(11) + "7"}},
    {"one real", {9.81f}, {blanks(8) + "9.810000"}},
    {"prompt",
     {std::string("unesite"), 1, std::string(". clan niza")},
     {" unesite" + blanks(10) + "1. clan niza"}},
    {"density label",
     {std::string("za gustinu ro="), 1000.0f, std::string("kg/m3")},
     {" za gustinu ro=" + blanks(4) + "1000.000000kg/m3"}},
    // The second real follows a text, so its field is 15 columns, not 16.
    {"pressure label",
     {std::string("h="), 10.0f, std::string("m iznosi "), 98100.0f, std::string("Pa")},
     {" h=" + blanks(6) + "10.000000m iznosi " + blanks(3) + "98100.000000Pa"}},
    {"point label",
     {std::string("najlevlja tacka "), -1.5f, 2.25f},
     {" najlevlja tacka " + blanks(6) + "-1.500000" + blanks(8) + "2.250000"}},
    {"four reals per record",
     {9.81f, 1000.0f, 0.5f, 98100.0f, 1234567.0f, 0.001f},
     {blanks(8) + "9.810000" + blanks(5) + "1000.000000" + blanks(4) + "5.000000E-01" + blanks(4) +
          "98100.000000",
      blanks(2) + "1234567.000000" + blanks(4) + "1.000000E-03"}},
    {"six integers per record",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3" + blanks(11) + "4" + blanks(11) + "5" +
          blanks(11) + "6",
      integers_7_to_12(), blanks(10) + "13" + blanks(10) + "14"}},
    {"no items", {}, {" "}},
    {"long text is split", {letters(100)}, {" " + letters(79), " " + letters(21, 79)}},
    {"text of two full records", {letters(158)}, {" " + letters(79), " " + letters(79, 79), " "}},
    {"text filling the record ends it", {letters(79)}, {" " + letters(79), " "}},
    {"number after a text that filled the record", {letters(79), 5}, {" " + letters(79), blanks(11) + "5"}},
    {"number after a split text",
     {letters(100), 5},
     {" " + letters(79), " " + letters(21, 79) + blanks(10) + "5"}},
    {"text split after a number", {3, letters(79)}, {blanks(11) + "3" + letters(68), " " + letters(11, 68)}},
    {"text filling the record after a number", {3, letters(68)}, {blanks(11) + "3" + letters(68), " "}},
    {"text split after a text",
     {std::string("abc"), letters(79)},
     {" abc" + letters(76), " " + letters(3, 76)}},
    {"negative length text writes nothing", {negative_text{-3}}, {" "}},
    {"negative length text between texts", {std::string("a"), negative_text{-1}, std::string("b")}, {" ab"}},
    // A text of no characters leaves the number separator set.
    {"empty text between numbers", {3, std::string(), 4}, {blanks(11) + "3" + blanks(11) + "4"}},
    {"negative length text between numbers",
     {3, negative_text{-5}, 4},
     {blanks(11) + "3" + blanks(11) + "4"}},
    {"empty text at the start", {std::string(), 4}, {blanks(11) + "4"}},
    {"text at the start keeps the leading blank", {std::string("abc")}, {" abc"}},
    {"text after a number gets no blank",
     {3, std::string("abc"), 4},
     {blanks(11) + "3abc" + blanks(10) + "4"}},
    {"text starting with line control characters", {std::string("0"), std::string("1+")}, {" 01+"}},
    // An integer may end in column 79 ...
    {"integer ending in column 79",
     {letters(67), 5, 6},
     {" " + letters(67) + blanks(10) + "5", blanks(11) + "6"}},
    // ... but not in column 80: it moves whole to the next record, which
    // starts with a leading blank and the number's field, like a first line.
    {"integer that would end in column 80",
     {letters(68), 5, 6},
     {" " + letters(68), blanks(11) + "5" + blanks(11) + "6"}},
    {"real ending in column 79", {letters(63), 9.81f}, {" " + letters(63) + blanks(7) + "9.810000"}},
    {"real that would end in column 80", {letters(64), 9.81f}, {" " + letters(64), blanks(8) + "9.810000"}},
    {"most negative integer", {int_min, int_min}, {" -2147483648 -2147483648"}},
    {"most negative integer continuing numbers",
     {1, 2, 3, 4, 5, 6, int_min},
     {blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3" + blanks(11) + "4" + blanks(11) + "5" +
          blanks(11) + "6",
      " -2147483648"}},
    // A moved number that fills its field still gets the record's leading
    // blank, so the console shows its sign.
    {"most negative integer moved after a text", {letters(70), int_min}, {" " + letters(70), " -2147483648"}},
    {"widest real", {-1234567.0f, -1234567.0f}, {" -1234567.000000 -1234567.000000"}},
    // Reals that are no numbers are named in the field of a real.
    {"reals that are no numbers",
     {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), 1.5f},
     {blanks(8) + "Infinity" + blanks(7) + "-Infinity" + blanks(13) + "NaN" + blanks(8) + "1.500000"}},
};

TEST(ListLayout, ItemListsGiveRecords) {
  for (const layout_case& c : layout_cases) {
    SCOPED_TRACE(c.name);
    records got = lay_out(c.items);
    EXPECT_EQ(got, c.expected) << "got:\n" << describe(got) << "expected:\n" << describe(c.expected);
  }
}

// Whatever a text leaves of the record, the records stay within the leading
// blank and 79 columns, a number never ends in column 80, and no character
// of any item is lost.
TEST(ListLayout, RecordBudgetHoldsAfterTextsOfEveryLength) {
  for (int k = 0; k <= 90; ++k) {
    SCOPED_TRACE("text length " + std::to_string(k));
    std::vector<item> list = {letters(k), 5,       -1234567.0f,     letters(k), 9.81f,
                              12,         int_min, letters(k % 13), 2.25f,      7};
    records got = lay_out(list);
    std::string joined;
    for (const std::string& r : got) {
      EXPECT_LE(r.size(), 80u) << show(r);
      if (!r.empty() && r.back() >= '0' && r.back() <= '9') {
        EXPECT_LE(r.size(), 79u) << show(r);
      }
      for (char ch : r)
        if (ch != ' ') joined += ch;
    }
    std::string expected = letters(k) + "5-1234567.000000" + letters(k) + "9.81000012-2147483648" +
                           letters(k % 13) + "2.2500007";
    EXPECT_EQ(joined, expected);
  }
}

// A text is read within its length: from storage of exactly that size (an
// address sanitizer build checks every byte taken), each length that fits
// one record gives its own characters.
TEST(ListLayout, TextIsReadWithinItsLength) {
  for (int n = 1; n <= 78; ++n) {
    SCOPED_TRACE("text length " + std::to_string(n));
    const std::string text = letters(n);
    auto storage = std::make_unique<char[]>(text.size());
    std::memcpy(storage.get(), text.data(), text.size());
    records out;
    record_output output;
    output.direct_to(collect, &out);
    list_layout layout;
    layout.start();
    layout.text(output, std::string_view(storage.get(), text.size()));
    layout.finish(output);
    EXPECT_EQ(out, records{" " + text}) << describe(out);
  }
}

TEST(ListLayout, LongStatementsKeepFourRealsOrSixIntegersPerRecord) {
  std::vector<item> reals(1000, item{1.5f});
  records got = lay_out(reals);
  std::string four;
  for (int i = 0; i < 4; ++i) four += blanks(8) + "1.500000";
  ASSERT_EQ(got.size(), 250u);
  for (const std::string& r : got) ASSERT_EQ(r, four);

  std::vector<item> integers(601, item{std::int32_t{-42}});
  got = lay_out(integers);
  std::string six = blanks(9) + "-42";
  for (int i = 0; i < 5; ++i) six += blanks(9) + "-42";
  ASSERT_EQ(got.size(), 101u);
  for (std::size_t i = 0; i + 1 < got.size(); ++i) ASSERT_EQ(got[i], six);
  EXPECT_EQ(got.back(), blanks(9) + "-42");
}

// In a checked build the record's room is checked where the layout takes it:
// a list record longer than its columns, and a record end with less than
// the layout's room after it, end the process at once.
TEST(ListLayout, RecordRoomIsChecked) {
#if defined(LISTIO_CHECKED)
  EXPECT_DEATH(
      {
        record_output out;
        out.advance(listio::detail::list_record_length + 1);
      },
      "");
  EXPECT_DEATH(
      {
        record_output out;
        out.put_blanks(record_output::minimum_capacity - listio::detail::layout_room + 1);
        out.list_end();
      },
      "");
#else
  GTEST_SKIP() << "the room is checked in Debug and sanitizer builds";
#endif
}

// ---- Through a run ----

void put_text(std::string_view text) {
  listio::write_text(text.data(), static_cast<std::int32_t>(text.size()));
}

// Console bytes: every record without its leading blank, CR LF before every
// record but the first, and the final CR LF from the end of the run; the same
// whether standard output is a pipe, a file or a terminal, and whether a
// console read ends the line (shared terminal) or the next record does.
TEST(ListConsole, RecordsBecomeLinesOnEveryKindOfOutput) {
  struct streams {
    stream input, output;
  };
  const std::string expected = "U zadatom nizu od " + blanks(10) + "5 brojeva ima " + blanks(10) +
                               "3 prostih brojeva.\r\n" + letters(79) + "\r\n" + letters(21, 79) + "\r\n" +
                               "\r\n" + blanks(10) + "3" + blanks(11) + "4\r\n" + "0ab\r\n" + "unesite" +
                               blanks(10) + "1. clan niza\r\n" + "n=" + blanks(10) + "5\r\n";
  for (streams s : {streams{stream::pipe, stream::pipe}, streams{stream::pipe, stream::file},
                    streams{stream::pipe, stream::terminal}, streams{stream::terminal, stream::terminal}}) {
    SCOPED_TRACE(std::string("input ") + stream_name(s.input) + ", output " + stream_name(s.output));
    options o;
    o.input = s.input;
    o.output = s.output;
    o.input_bytes = "5\n";
    result r = run_body(o, [] {
      listio::begin_write(listio::default_output_unit);
      put_text("U zadatom nizu od ");
      listio::write_integer(5);
      put_text(" brojeva ima ");
      listio::write_integer(3);
      put_text(" prostih brojeva.");
      listio::end_write();
      listio::begin_write(listio::default_output_unit);
      put_text(letters(100));
      listio::end_write();
      listio::begin_write(listio::default_output_unit);
      listio::end_write();
      listio::begin_write(listio::default_output_unit);
      listio::write_integer(3);
      listio::write_integer(4);
      listio::end_write();
      listio::begin_write(listio::default_output_unit);
      put_text("0ab");
      listio::end_write();
      listio::begin_write(listio::default_output_unit);
      put_text("unesite");
      listio::write_integer(1);
      put_text(". clan niza");
      listio::end_write();
      std::int32_t n = 0;
      listio::begin_read(listio::default_input_unit, 0);
      listio::read_integer(&n);
      listio::end_read();
      listio::begin_write(listio::default_output_unit);
      put_text("n=");
      listio::write_integer(n);
      listio::end_write();
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected) << show(r.out) << "\nexpected " << show(expected);
  }
}

// The first character of a console record is line control. Formatted
// records carry no leading blank, so they can start with any character.
TEST(ListConsole, FirstCharacterControlsTheLine) {
  enum class before { nothing, open_line, read_on_shared_terminal, read_on_separate_streams };
  struct control_case {
    std::string record;
    before situation;
    std::string expected;
  };
  const std::string ff = "\r\n\f\r \r";
  const std::vector<control_case> cases = {
      {"0abc", before::nothing, "\r\nabc\r\n"},
      {"1abc", before::nothing, ff + "abc\r\n"},
      {"+abc", before::nothing, "\rabc\r\n"},
      {" abc", before::nothing, "abc\r\n"},
      {"qabc", before::nothing, "abc\r\n"},
      {"0abc", before::open_line, "x\r\n\r\nabc\r\n"},
      {"1abc", before::open_line, "x" + ff + "abc\r\n"},
      {"+abc", before::open_line, "x\rabc\r\n"},
      {" abc", before::open_line, "x\r\nabc\r\n"},
      {"qabc", before::open_line, "x\r\nabc\r\n"},
      // The read ended the line: the record meets no open line.
      {"0abc", before::read_on_shared_terminal, "x\r\n\r\nabc\r\n"},
      {"1abc", before::read_on_shared_terminal, "x\r\n" + ff + "abc\r\n"},
      {"+abc", before::read_on_shared_terminal, "x\r\n\rabc\r\n"},
      {" abc", before::read_on_shared_terminal, "x\r\nabc\r\n"},
      {"qabc", before::read_on_shared_terminal, "x\r\nabc\r\n"},
      // Reading from another stream leaves the output line open.
      {"0abc", before::read_on_separate_streams, "x\r\n\r\nabc\r\n"},
      {"1abc", before::read_on_separate_streams, "x" + ff + "abc\r\n"},
      {"+abc", before::read_on_separate_streams, "x\rabc\r\n"},
      {" abc", before::read_on_separate_streams, "x\r\nabc\r\n"},
      // An empty record has the control of a blank.
      {"", before::nothing, "\r\n"},
      {"", before::open_line, "x\r\n\r\n"},
  };
  for (const control_case& c : cases) {
    SCOPED_TRACE("record \"" + c.record + "\", situation " + std::to_string(static_cast<int>(c.situation)));
    options o;
    if (c.situation == before::read_on_shared_terminal) o.input = o.output = stream::terminal;
    o.input_bytes = "5\n";
    const std::string format = "('" + c.record + "')";
    const before situation = c.situation;
    result r = run_body(o, [&format, situation] {
      if (situation != before::nothing) {
        listio::begin_write(listio::default_output_unit);
        put_text("x");
        listio::end_write();
      }
      if (situation == before::read_on_shared_terminal || situation == before::read_on_separate_streams) {
        std::int32_t n = 0;
        listio::begin_read(listio::default_input_unit, 0);
        listio::read_integer(&n);
        listio::end_read();
        if (n != 5) return 10;
      }
      listio::begin_write(listio::default_output_unit, format.c_str(), -1);
      listio::end_write();
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.out, c.expected) << show(r.out) << "\nexpected " << show(c.expected);
  }
}

// On a file each record keeps its leading blank and is followed by CR LF;
// nothing goes to the console.
TEST(ListFile, RecordsKeepTheLeadingBlankAndEndWithCrLf) {
  options o;
  result r = run_body(o, [] {
    listio::open_unit(10, "out.dat", 7);
    listio::begin_write(10);
    put_text("abc");
    listio::write_integer(5);
    listio::end_write();
    listio::begin_write(10);
    listio::end_write();
    listio::begin_write(10);
    put_text(letters(100));
    listio::end_write();
    listio::begin_write(10);
    listio::write_real(9.81f);
    listio::write_integer(4);
    put_text(letters(79 - 15 - 12));
    listio::end_write();
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "");
  const std::string expected = " abc" + blanks(10) + "5\r\n" + " \r\n" + " " + letters(79) + "\r\n" + " " +
                               letters(21, 79) + "\r\n" + blanks(8) + "9.810000" + blanks(11) + "4" +
                               letters(52) + "\r\n \r\n";
  EXPECT_EQ(r.files["out.dat"], expected) << show(r.files["out.dat"]);
}

// Each item is placed at its call: the unit is set up (an existing file cut)
// by the first item, and changing a text after its call changes nothing.
TEST(ListStatement, ItemsArePlacedAtTheirCalls) {
  options o;
  o.files["old.dat"] = "old\r\n";
  result r = run_body(o, [] {
    listio::open_unit(10, "old.dat", 7);
    listio::begin_write(10);
    char text[] = {'a', '\0', 'b', '\r', 'c'};
    listio::write_text(text, 5);
    text[0] = 'X';
    listio::write_integer(7);
    char seen[16] = {};
    int fd = ::open("old.dat", O_RDONLY);
    ssize_t n = ::read(fd, seen, sizeof seen);
    ::close(fd);
    if (n != 0) return 10;  // cut by the first item, the record still in the buffer
    return listio::end_write();
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  using namespace std::string_literals;
  EXPECT_EQ(r.files["old.dat"], " a\0b\rc"s + blanks(10) + "7\r\n") << show(r.files["old.dat"]);
}

// A record the console cannot take ends the run in the middle of the
// statement: the records before it have been shown, the ones after it never
// are, and the end of the run still ends the open line.
listio::detail::os_error refuse_records_with_z(int handle, const void* bytes, std::size_t count,
                                               std::size_t* done) {
  if (handle == 1 && std::memchr(bytes, 'Z', count) != nullptr) return listio::detail::os_error::no_space;
  return listio::detail::system_platform().write(handle, bytes, count, done);
}

TEST(ListStatement, FailureInTheMiddleEndsTheRunAfterTheRecordsShown) {
  options o;
  o.output = stream::terminal;  // every record reaches standard output as it is shown
  result r = run_body(o, [] {
    listio::detail::platform().write = refuse_records_with_z;
    listio::begin_write(listio::default_output_unit);
    put_text(std::string(79, 'a') + std::string(79, 'Z') + std::string(10, 'c'));
    listio::end_write();
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, std::string(79, 'a')) << show(r.out);  // nothing after the failure, the line end neither
  EXPECT_EQ(r.err.rfind("\r\nrun-time error F6422: WRITE(CON)", 0), 0u) << show(r.err);
}

// The first full output block fails once (standard output a pipe; later
// writes would succeed): the report names that write statement, and nothing
// of that block or of its record's rest reaches standard output, only the
// line end the end of the run gives the open line.
listio::detail::os_error fail_the_first_console_write(int handle, const void* bytes, std::size_t count,
                                                      std::size_t* done) {
  static bool failed = false;
  if (handle == 1 && !failed) {
    failed = true;
    return listio::detail::os_error::other;
  }
  return listio::detail::system_platform().write(handle, bytes, count, done);
}

TEST(ListStatement, AFailedFullBlockLosesWhatFollowsIt) {
  // "line" and an 11-column field make records of 17 bytes shown: the one
  // after these fills the block.
  constexpr auto records_in_a_block =
      static_cast<std::int32_t>(listio::detail::console_output_block_size / 17);
  result r = run_body({}, [] {
    listio::detail::platform().write = fail_the_first_console_write;
    for (std::int32_t i = 1; i <= 2 * records_in_a_block; ++i) {
      listio::begin_write(listio::default_output_unit);
      put_text("line");
      listio::write_integer(i);
      listio::end_write();
      harness::report("records", i);
    }
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(show(r.err), show(harness::unit_report(6423, "WRITE", "CON")));
  EXPECT_EQ(r.value("records"), records_in_a_block);
  EXPECT_EQ(show(r.out), show(""));  // nothing after the failure: the output stays a prefix
}

}  // namespace
