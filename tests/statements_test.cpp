// The one-call-per-statement layer: its statements must be exactly the
// sequences of plain operations they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"

namespace {

using harness::blanks;
using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using harness::unit_report;
using strings = std::vector<std::string>;

// The same statements once through the typed layer on unit 10 and once as
// plain operations on unit 20 give the same records, and the records the
// layout rules give.
TEST(Statements, WriteGivesTheRecordsOfThePlainOperations) {
  options o;
  result r = run_body(o, [] {
    // Lists and tables are indexed from 1, hence the i - 1 into the plain array.
    listio::list<float> values;
    values.allocate(5);
    const float listed[] = {1.5f, -2.25f, 0.001f, 1.0e10f, 98100.0f};
    for (std::int32_t i = 1; i <= 5; ++i) values(i) = listed[i - 1];
    listio::table<float> pressures;
    pressures.allocate(2, 3);
    // Each value spells its own indices, 10 x row + column, so the order in which the table is
    // written can be read off the records: 11, 21, 12 means down the columns.
    for (std::int32_t i = 1; i <= 2; ++i)
      for (std::int32_t j = 1; j <= 3; ++j) pressures(i, j) = static_cast<float>(10 * i + j);
    // A list of no elements must add nothing to a record, not even a blank: written between "a"
    // and "b" it leaves "ab".
    listio::list<float> none;
    none.allocate(0);

    // The statuses are joined with |, so one nonzero status from any typed write stays in the
    // value the body returns and is not hidden by later zeros.
    int status = 0;
    listio::open(10, "typed.dat");
    status |= listio::write(10, "niz ima ", 500, " clanova");
    status |= listio::write(10, "r=", 9.81f, values);
    status |= listio::write(10, pressures);
    // A write without items still makes a record, holding just the leading blank.
    status |= listio::write(10);
    status |= listio::write(10, std::string("s"), std::int32_t{-7}, "a", none, "b");
    const std::int32_t counts[] = {3, -4};
    // Each item is a kind, an address and a count. For text the count is its length in characters;
    // for numbers it is how many elements to take, so only the first two of the five reals in
    // listed are written.
    const listio::write_item items[] = {{listio::item_kind::text, "k", 1},
                                        {listio::item_kind::integers, counts, 2},
                                        {listio::item_kind::reals, listed, 2}};
    // write_items only adds to a statement already begun, so the begin and end calls are made by
    // hand here, unlike with write.
    listio::begin_write(10);
    status |= listio::write_items(items, 3);
    status |= listio::end_write();

    // The plain operations take a length beside each text: "plain.dat" has 9 characters, "niz ima
    // " has 8 with its final blank.
    listio::open_unit(20, "plain.dat", 9);
    listio::begin_write(20);
    listio::write_text("niz ima ", 8);
    listio::write_integer(500);
    listio::write_text(" clanova", 8);
    listio::end_write();
    listio::begin_write(20);
    listio::write_text("r=", 2);
    listio::write_real(9.81f);
    for (float v : listed) listio::write_real(v);
    listio::end_write();
    listio::begin_write(20);
    for (float v : {11.0f, 21.0f, 12.0f, 22.0f, 13.0f, 23.0f}) listio::write_real(v);  // column by column
    listio::end_write();
    listio::begin_write(20);
    listio::end_write();
    listio::begin_write(20);
    listio::write_text("s", 1);
    listio::write_integer(-7);
    listio::write_text("a", 1);
    listio::write_text("b", 1);
    listio::end_write();
    listio::begin_write(20);
    listio::write_text("k", 1);
    listio::write_integer(3);
    listio::write_integer(-4);
    listio::write_real(1.5f);
    listio::write_real(-2.25f);
    listio::end_write();
    return status;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // A number right after text takes 11 columns if an integer and 15 if a real; after another
  // number it takes 12 or 16. A value that does not fit starts a new record: " r=" and four reals
  // reach column 66, a fifth would reach 82, so 1.0E+10 moves down. In the table's record a fifth
  // real would reach column 80, and it moves too.
  const std::string expected =
      " niz ima " + blanks(8) + "500 clanova\r\n" + " r=" + blanks(7) + "9.810000" + blanks(8) + "1.500000" +
      blanks(7) + "-2.250000" + blanks(4) + "1.000000E-03\r\n" + blanks(4) + "1.000000E+10" + blanks(4) +
      "98100.000000\r\n" + blanks(7) + "11.000000" + blanks(7) + "21.000000" + blanks(7) + "12.000000" +
      blanks(7) + "22.000000\r\n" + blanks(7) + "13.000000" + blanks(7) + "23.000000\r\n" + " \r\n" + " s" +
      blanks(9) + "-7ab\r\n" + " k" + blanks(10) + "3" + blanks(10) + "-4" + blanks(8) + "1.500000" +
      blanks(7) + "-2.250000\r\n";
  // Both files are held against the same literal, so a mistake shared by the two layers would
  // still show.
  EXPECT_EQ(r.files["plain.dat"], expected) << show(r.files["plain.dat"]);
  EXPECT_EQ(r.files["typed.dat"], expected) << show(r.files["typed.dat"]);
}

// A std::span item, of any constness and extent, gives the records that
// its elements written one by one give: list-directed, where the elements
// wrap across records, and formatted, where the format runs again.
TEST(Statements, WriteOfASpanGivesTheRecordsOfItsElements) {
  result r = run_body({}, [] {
    std::int32_t counts[7] = {1, -22, 333, 4444, -5555, 66666, 7};
    const float reals[2] = {1.5f, -2.25f};
    listio::open(10, "span.dat");
    listio::write(10, "n", std::span<const std::int32_t>(counts), std::span(reals), "kraj");
    listio::write(10, std::span<std::int32_t, 7>(counts));
    listio::write_formatted(10, "(' k',3I6)", std::span(counts));
    listio::write_formatted(10, "(' k',3I6)", std::span(counts).first(2), std::span(counts).last(1));

    listio::open(20, "elements.dat");
    listio::begin_write(20);
    listio::write_text("n", 1);
    for (std::int32_t value : counts) listio::write_integer(value);
    for (float value : reals) listio::write_real(value);
    listio::write_text("kraj", 4);
    listio::end_write();
    listio::begin_write(20);
    for (std::int32_t value : counts) listio::write_integer(value);
    listio::end_write();
    listio::begin_write(20, "(' k',3I6)", -1);
    for (std::int32_t value : counts) listio::write_integer(value);
    listio::end_write();
    listio::begin_write(20, "(' k',3I6)", -1);
    for (std::int32_t value : {counts[0], counts[1], counts[6]}) listio::write_integer(value);
    listio::end_write();
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files["span.dat"], r.files["elements.dat"]) << show(r.files["span.dat"]);
  // Each integer in its 11-column field, a blank before it unless a text
  // comes before; a record holds at most 79 columns.
  auto integers = [](std::initializer_list<std::int32_t> values) {
    std::string fields;
    for (std::int32_t value : values) fields += harness::cat({" ", harness::field(value)});
    return fields;
  };
  const std::string expected =
      harness::cat({" n", harness::field(1)}) + integers({-22, 333, 4444, -5555, 66666}) + "\r\n" +
      integers({7}) + blanks(8) + "1.500000" + blanks(7) + "-2.250000" + "kraj\r\n" +
      integers({1, -22, 333, 4444, -5555, 66666}) + "\r\n" + integers({7}) + "\r\n" +
      " k     1   -22   333\r\n k  4444 -5555 66666\r\n k     7\r\n k     1   -22     7\r\n";
  EXPECT_EQ(r.files["elements.dat"], expected) << show(r.files["elements.dat"]);
}

// The items of a plain write statement, each by its own call.
void write_plain(const std::string& text) {
  listio::write_text(text.data(), static_cast<std::int32_t>(text.size()));
}
void write_plain(const char* text) { write_plain(std::string(text)); }
void write_plain(std::int32_t value) { listio::write_integer(value); }
void write_plain(float value) { listio::write_real(value); }

// Statements of texts and numbers in every order the typed layer passes
// whole (write_record), with texts of every length around a record's end
// and numbers of every width and kind of text.
template <class Write>
void whole_record_statements(Write write) {
  const float reals[] = {9.81f,
                         -1234567.0f,
                         1.0e10f,
                         -0.0f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  const std::int32_t integers[] = {5, std::numeric_limits<std::int32_t>::min(), 0, -42};
  for (int n = 0; n <= 82; ++n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    const std::string half = text.substr(0, static_cast<std::size_t>(n / 2));
    const float real = reals[static_cast<std::size_t>(n) % std::size(reals)];
    const std::int32_t integer = integers[static_cast<std::size_t>(n) % std::size(integers)];
    write(text);
    write(text, real);
    write(integer, text);
    write(text, integer, "m");
    write(real, integer);
    write(integer, real, text);
    write(half, real, "m iznosi ", real, half);
    write(half, integer, text, real, "Pa");
    write(text, real, std::string(), integer);
  }
  write();
}

// A statement passed whole gives the records of its item calls, on a file
// (where its unit is set up in the statement's frame) and on the console
// (where a record that fits is laid out without one).
TEST(Statements, WholeRecordsGiveTheRecordsOfTheirItemCalls) {
  for (const std::int32_t unit : {std::int32_t{10}, listio::default_output_unit}) {
    SCOPED_TRACE(unit);
    auto run = [unit](bool plain) {
      return run_body({}, [unit, plain] {
        listio::open(10, "records.dat");
        if (plain) {
          whole_record_statements([unit](const auto&... items) {
            listio::begin_write(unit);
            (write_plain(items), ...);
            listio::end_write();
          });
        } else {
          whole_record_statements([unit](const auto&... items) { listio::write(unit, items...); });
        }
        // The entry the typed layer passes such statements to, called as is.
        listio::write_record(unit, "h=", 10.0f, "m iznosi ", 98100.0f, "Pa");
        return 0;
      });
    };
    const result whole = run(false);
    const result plain = run(true);
    EXPECT_EQ(whole.exit_status, 0) << show(whole.err);
    EXPECT_EQ(plain.exit_status, 0) << show(plain.err);
    EXPECT_EQ(show(whole.out), show(plain.out));
    EXPECT_EQ(show(whole.files.at("records.dat")), show(plain.files.at("records.dat")));
    const std::string& written = unit == 10 ? whole.files.at("records.dat") : whole.out;
    EXPECT_GT(written.size(), 20000u);
    EXPECT_NE(written.find("h=" + blanks(6) + "10.000000m iznosi " + blanks(3) + "98100.000000Pa\r\n"),
              std::string::npos);
  }
}

TEST(Statements, WriteToTheConsole) {
  options o;
  result r = run_body(o, [] {
    return listio::write(listio::default_output_unit, "unesite", 1, ". clan niza") |
           listio::write(listio::default_output_unit, 3, 4);
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // On the console the record's first column is not shown: the text starts at once where a file
  // record has a blank before it, and the 3 has ten blanks before it, not eleven.
  EXPECT_EQ(r.out, "unesite" + blanks(10) + "1. clan niza\r\n" + blanks(10) + "3" + blanks(11) + "4\r\n")
      << show(r.out);
}

// A read returns the status of its first call that is not 0 and leaves the
// statement there; the items after it keep their values.
TEST(Statements, ReadReturnsTheFirstNonzeroStatus) {
  struct read_case {
    const char* name;
    std::string data;  // "in.dat"
    // The status of a statement into a, b, c and those values; then of a
    // second statement into d, and d.
    strings first, second;
  };
  // 99 marks a variable that was not stored. In the last case "abc" stops the first statement
  // inside its record, so the second one goes on from there and gets the 3 rather than a value
  // from a new record.
  const read_case cases[] = {
      {"all values present", "1 2 3\r\n4\r\n", {"0", "1", "2", "3"}, {"0", "4"}},
      {"end of file at the third item", "1 2\r\n", {"-1", "1", "2", "99"}, {"-1", "99"}},
      {"empty file", "", {"-1", "99", "99", "99"}, {"-1", "99"}},
      {"bad value at the second item", "1 abc 3\r\n", {"6101", "1", "99", "99"}, {"0", "3"}},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    options o;
    o.files["in.dat"] = c.data;
    result r = run_body(o, [] {
      listio::open(10, "in.dat");
      std::int32_t a = 99, b = 99, c = 99, d = 99;
      // The status is reported before the values, so each expected list reads status first, then
      // a, b, c.
      report("first", listio::read(10, listio::catch_all, a, b, c));
      for (std::int32_t value : {a, b, c}) report("first", value);
      report("second", listio::read(10, listio::catch_all, d));
      report("second", d);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("first"), c.first);
    EXPECT_EQ(r.values("second"), c.second);
  }
}

TEST(Statements, ReadFillsListsAndRealsAndEndsEachRecord) {
  options o;
  // The comma separates values as a blank does. The last record has two values for a list of
  // three: 5 and 6 are stored before the end of file is met, and the third element keeps its 99.
  o.files["in.dat"] = "1 2 3 4\r\n2.5, 7\r\n5 6\r\n";
  result r = run_body(o, [] {
    listio::open(10, "in.dat");
    std::int32_t first[3] = {99, 99, 99};
    std::int32_t rest[3] = {99, 99, 99};
    float x = 0.0f;
    std::int32_t n = 99;
    report("list", listio::read(10, listio::catch_none,
                                std::span<std::int32_t>(first)));  // the 4 is skipped with its record
    for (std::int32_t value : first) report("list", value);
    report("real and integer", listio::read(10, listio::catch_none, x, n));
    report("real and integer", x == 2.5f ? "2.5" : "not 2.5");
    report("real and integer", n);
    report("list at the end", listio::read(10, listio::catch_all, std::span<std::int32_t>(rest)));
    for (std::int32_t value : rest) report("list at the end", value);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("list"), (strings{"0", "1", "2", "3"}));
  EXPECT_EQ(r.values("real and integer"), (strings{"0", "2.5", "7"}));
  EXPECT_EQ(r.values("list at the end"), (strings{"-1", "5", "6", "99"}));
}

// A whole array is read in one statement, its values taken across records:
// "1 2 3 / 4 5 6" fills a list of 6, and the next statement begins after
// the last record it used.
TEST(Statements, ReadFillsAWholeArrayAcrossRecords) {
  options o;
  // The statements use two records each: 1 to 6, then 7.5 8.5 9.5, then 10 to 50, then the table's
  // 1 to 4. In the third, the list of 4 ends inside "30 40 50" and the real after it takes the 50
  // from the same record.
  o.files["in.dat"] = "1 2 3\r\n4 5 6\r\n7.5 8.5\r\n9.5\r\n10 20\r\n30 40 50\r\n1 2\r\n3 4\r\n";
  result r = run_body(o, [] {
    listio::open(10, "in.dat");
    listio::list<std::int32_t> counts;
    counts.allocate(6);
    report("status", listio::read(10, listio::catch_none, counts));
    listio::list<float> reals;
    reals.allocate(3);
    report("status", listio::read(10, listio::catch_none, reals));
    std::int32_t loose[4] = {};
    float view_of[1] = {};
    report("status", listio::read(10, listio::catch_none, std::span(loose), std::span<float>(view_of)));
    listio::table<std::int32_t> t;
    t.allocate(2, 2);
    report("status", listio::read(10, listio::catch_none, t));
    for (std::int32_t value : counts) report("integers", value);
    for (std::int32_t value : loose) report("integers", value);
    // Walking the table gives its elements in the order the read filled them.
    for (std::int32_t value : t) report("integers", value);
    // to_string prints six decimals, so the 50 read into a real is expected as "50.000000".
    for (float value : reals) report("reals", std::to_string(value));
    report("reals", std::to_string(view_of[0]));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("status"), (strings{"0", "0", "0", "0"}));
  EXPECT_EQ(r.values("integers"),
            (strings{"1", "2", "3", "4", "5", "6", "10", "20", "30", "40", "1", "2", "3", "4"}));
  EXPECT_EQ(r.values("reals"), (strings{"7.500000", "8.500000", "9.500000", "50.000000"}));
}

// A statement of one to three variables of one type is one call planned
// for it (read_integers, read_reals); it must take every value as the
// statement made of item calls does: the counting pass's first values, with
// their nulls, repeat counts, based forms, signs alone, Ctrl-Z and CR, the
// records they leave, and where a caught condition leaves the unit. Each
// data file is read once in each way, on units of their own.
TEST(Statements, PlannedReadsTakeValuesAsTheItemCallsDo) {
  struct first_value_case {
    const char* name;
    std::string data;
    int counted;  // records the counting loop counts
  };
  const std::string long_record = "5 " + std::string(3000, 'x') + "\n6\n";
  const std::string straddling = std::string(1020, ' ') + "123456 7\n8\n";
  const first_value_case cases[] = {
      {"plain values", "1 2.5\n22\t3\n-4,5\n", 3},
      {"a null from a leading comma", ",5\n7 8\n", 2},
      {"a null from a leading slash", "/ 5\n7\n", 2},
      {"a repeat count of nulls", "3*\n4\n", 2},
      {"a repeated value", "3*7 8\n9\n", 2},
      {"a based value", "16#FF 1\n#10\n", 2},
      {"signs alone", "+ 1\n-\t2\n", 2},
      {"Ctrl-Z alone and inside the digits", "\032\n12\03234 5\n", 2},
      {"CR LF records and a lone CR", "5\r\n6 7\r\n\r\n8\r9\n", 3},
      {"empty records and blanks first", "\n\n  \t 5 6\n7\n", 2},
      {"a value ended by a comma or a slash", "5,\n6/ 7\n8, 9\n", 3},
      {"a record that does not end", "5 6", 1},
      {"a value that is no integer", "1\n1.5\n2\n", 1},
      {"an integer out of range", "1\n2147483648\n3\n", 1},
      {"a quoted value", "1\n'a'\n3\n", 1},
      {"a record longer than the buffer", long_record, 2},
      {"a value across the first refill", straddling, 2},
  };
  for (const first_value_case& c : cases) {
    SCOPED_TRACE(c.name);
    options o;
    o.files["planned.dat"] = c.data;
    o.files["items.dat"] = c.data;
    result r = run_body(o, [] {
      const listio::catch_set counting = listio::catch_end + listio::catch_value;
      // The counting pass, then one more statement from where it stopped.
      listio::open(10, "planned.dat");
      listio::open(20, "items.dat");
      for (std::int32_t unit : {10, 20}) {
        const char* trace = unit == 10 ? "planned" : "items";
        std::int32_t scratch = -99;
        int count = 0;
        for (;;) {
          int status = 0;
          if (unit == 10) {
            status = listio::read(unit, counting, scratch);
          } else if ((status = listio::begin_read(unit, counting)) == 0 &&
                     (status = listio::read_integer(&scratch)) == 0) {
            status = listio::end_read();
          }
          report(trace, std::to_string(status) + " " + std::to_string(scratch));
          if (status != 0) break;
          ++count;
        }
        report(unit == 10 ? "planned count" : "items count", count);
        float after = -99.0f;
        report(trace, listio::read(unit, listio::catch_all, std::span<float>(&after, 1)));
        report(trace, std::to_string(after));
      }
      // Two integers and three reals a statement, to the end of the file.
      listio::rewind_unit(10);
      listio::rewind_unit(20);
      for (std::int32_t unit : {10, 20}) {
        const char* trace = unit == 10 ? "planned" : "items";
        for (int statement = 0; statement < 8; ++statement) {
          std::int32_t a = -99, b = -99;
          float x = -99.0f, y = -99.0f, z = -99.0f;
          int status = 0, reals_status = 0;
          if (unit == 10) {
            status = listio::read_integers(unit, listio::catch_all, &a, &b);
            reals_status = listio::read(unit, listio::catch_all, x, y, z);
          } else {
            if ((status = listio::begin_read(unit, listio::catch_all)) == 0 &&
                (status = listio::read_integer(&a)) == 0 && (status = listio::read_integer(&b)) == 0)
              status = listio::end_read();
            if ((reals_status = listio::begin_read(unit, listio::catch_all)) == 0 &&
                (reals_status = listio::read_real(&x)) == 0 && (reals_status = listio::read_real(&y)) == 0 &&
                (reals_status = listio::read_real(&z)) == 0)
              reals_status = listio::end_read();
          }
          report(trace, std::to_string(status) + " " + std::to_string(a) + " " + std::to_string(b));
          report(trace, std::to_string(reals_status) + " " + std::to_string(x) + " " + std::to_string(y) +
                            " " + std::to_string(z));
          if (status == -1 || reals_status == -1) break;
        }
      }
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("planned"), r.values("items"));
    EXPECT_EQ(r.values("planned count"), strings{std::to_string(c.counted)});
    EXPECT_EQ(r.values("items count"), strings{std::to_string(c.counted)});
  }
}

// The typed layer passes the catch flags through: with none, the end of
// the file is reported and ends the run.
TEST(Statements, ReadWithoutCatchFlagsEndsTheRunAtEndOfFile) {
  options o;
  o.files["in.dat"] = "";
  result r = run_body(o, [] {
    listio::open(10, "in.dat");
    std::int32_t a = 0;
    listio::read(10, listio::catch_none, a);
    report("returned", 1);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  // The report after the read is absent, which shows that the read never came back to its caller.
  EXPECT_FALSE(r.value("returned").present);
  // Searching backwards from position 0 can match only at the start, so this checks how the report
  // begins and leaves the rest of its text open.
  EXPECT_EQ(r.err.rfind("\r\nrun-time error F6501: READ(in.dat)", 0), 0u) << show(r.err);
}

TEST(Statements, ReadOfABadUnitNumberReturnsItsError) {
  options o;
  result r = run_body(o, [] {
    std::int32_t a = 99;
    report("status", listio::read(40000, listio::catch_all, a));
    report("a", a);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // With catch_all the refused unit number comes back as a status, the run goes on to its normal
  // end, and the variable is left as it was.
  EXPECT_EQ(r.value("status"), 6314);
  EXPECT_EQ(r.value("a"), 99);
}

TEST(Statements, WriteFormattedRunsTheFormat) {
  options o;
  result r = run_body(o, [] {
    listio::open(20, "prost.dat");
    int status = 0;
    // I4 gives four columns: 2 is padded on the left, 1009 fills them, and 10007 needs five, so
    // asterisks stand in its place.
    for (std::int32_t prime : {2, 1009, 10007}) status |= listio::write_formatted(20, "('',I4)", prime);
    // The format has room for one integer, so 3 and -999 make two records from one statement.
    status |= listio::write_formatted(20, "('',I4)", 3, -999);  // the format runs again on a new record
    status |= listio::write_formatted(listio::default_output_unit, "(' n=',I3)", 5);
    return status;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files["prost.dat"], "   2\r\n1009\r\n****\r\n   3\r\n-999\r\n") << show(r.files["prost.dat"]);
  // The blank that opens the format's text is the console's first column and is not shown; I3 then
  // gives two blanks and the 5.
  EXPECT_EQ(r.out, "n=  5\r\n") << show(r.out);
}

}  // namespace

// The item calls at the edges of what they take: texts and item lists that
// are empty or absent, and items no statement can show. An argument refused
// before the statement looked up its unit still names the unit's file.
TEST(Statements, ItemCallsAtTheirEdges) {
  struct row {
    const char* name;
    void (*body)();
    std::string file;  // prost.dat afterwards
    std::string err;   // empty: the run ends normally
  };
  const std::string refused = unit_report(6412, "WRITE", "prost.dat");
  const row rows[] = {
      {"a text of no characters",
       [] {
         listio::begin_write(20);
         listio::write_text("abc", 0);
         listio::write_text("abc", -1);
         listio::end_write();
       },
       " \r\n", ""},
      {"no items",
       [] {
         listio::begin_write(20);
         listio::write_items(nullptr, 0);
         listio::end_write();
       },
       " \r\n", ""},
      {"a text item without characters",
       [] {
         const listio::write_item item{listio::item_kind::text, nullptr, 0};
         listio::begin_write(20);
         listio::write_items(&item, 1);
         listio::end_write();
       },
       " \r\n", ""},
      {"reals that are no numbers",
       [] {
         listio::begin_write(20);
         listio::write_real(std::numeric_limits<float>::infinity());
         listio::write_real(std::numeric_limits<float>::quiet_NaN());
         listio::end_write();
       },
       blanks(8) + "Infinity" + blanks(13) + "NaN\r\n", ""},
      {"an item of no kind",
       [] {
         const std::int32_t value = 1;
         const listio::write_item item{static_cast<listio::item_kind>(3), &value, 1};
         listio::begin_write(20);
         listio::write_items(&item, 1);
       },
       "", refused},
      {"a text under I",
       [] {
         listio::begin_write(20, "(I4)", 4);
         listio::write_text("ab", 2);
       },
       "", unit_report(6207, "WRITE", "prost.dat")},
      {"a format of no characters",
       [] {
         listio::begin_write(20, nullptr, 0);
         listio::write_integer(5);
       },
       "", unit_report(6981, "WRITE", "prost.dat")},
      {"a null text",
       [] {
         listio::begin_write(20);
         listio::write_text(nullptr, 5);
       },
       "", refused},
      {"a null item list",
       [] {
         listio::begin_write(20);
         listio::write_items(nullptr, 1);
       },
       "", refused},
      {"a null format",
       [] {
         listio::begin_write(20, nullptr, 3);
         listio::write_integer(5);
       },
       "", refused},
      {"a null item to read",
       [] {
         listio::begin_read(20, 0);
         listio::read_integer(nullptr);
       },
       "", unit_report(6412, "READ", "prost.dat")},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    result r = run_body({}, [&c] {
      listio::open(20, "prost.dat");
      c.body();
      return 0;
    });
    EXPECT_EQ(r.exit_status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(show(r.err), show(c.err));
    EXPECT_EQ(show(r.files["prost.dat"]), show(c.file));
  }
}
