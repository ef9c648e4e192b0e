// Every allocation of the library made to fail in turn, for a few statement
// sequences: a clean run counts the requests for storage, then the run is
// made again once for each request, that request finding no storage. Each
// such run must end with one storage report and status 1, having lost
// nothing else: its console output and every file it wrote are a prefix of
// the clean run's, and its input files are untouched. The one request the
// library does without, a file's input block at its first read, leaves the
// run as the clean run was.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/arrays.h"
#include "listio/statements.h"
#include "storage.h"

namespace {

using harness::general_report;
using harness::options;
using harness::report;
using harness::result;
using harness::show;
using harness::unit_report;
using listio::catch_none;
using listio::default_output_unit;
using listio::detail::fail_storage_request;
using listio::detail::storage_requests;

// The parent's request count when it forked the child, which inherits it:
// the child counts its requests from here.
std::uint64_t requests_at_fork = 0;

std::uint64_t requests_in_child() { return storage_requests() - requests_at_fork; }

// For bodies: the requests made before `step`, so that the parent can fail
// the step's first one.
void mark(const char* step) { report(step, requests_in_child()); }

// The requests of the whole run, counted once the run has ended.
void report_requests_at_exit() {
  std::atexit([] { report("requests", requests_in_child()); });
}

// Runs `body`; `failing` counts from the child's first request (0: none fails).
result run_failing(const options& o, const std::function<int()>& body, std::uint64_t failing) {
  requests_at_fork = storage_requests();
  fail_storage_request(failing == 0 ? 0 : requests_at_fork + failing);
  result r = harness::run_body(o, [&] {
    report_requests_at_exit();
    return body();
  });
  fail_storage_request(0);
  return r;
}

// A report of no storage: its number, or 0 when `err` is no such report alone.
int storage_report_number(const std::string& err) {
  for (int number : {6700, 6763, 6772}) {
    const std::string start = "\r\nrun-time error F" + std::to_string(number);
    const std::string end = "- " + support::message(number) + "\r\n";
    if (err.starts_with(start) && err.ends_with(end) && harness::count_reports(err) == 1) return number;
  }
  return 0;
}

bool is_prefix(std::string_view part, std::string_view whole) { return whole.starts_with(part); }

struct pinned_report {
  const char* step;  // the first request after this mark fails
  std::string err;
};

struct sequence {
  const char* name;
  options opts;
  std::function<int()> body;
  std::vector<pinned_report> pinned;
  const char* first_read = nullptr;  // the step before a file's first read, if any
};

// Reads and writes through names longer than any string keeps in place, so
// that their storage is asked for too.
const std::string points_file = "tacke-iz-ulaznog-skupa-podataka.dat";
const std::string records_file = "zapisi-za-izlazni-skup-podataka.dat";
const std::string argument_file = "ime-datoteke-iz-komandne-linije.dat";

// 400 points, blanks after each: several input blocks.
std::string points_text() {
  std::string text;
  for (int i = 1; i <= 400; ++i)
    text += harness::right(i % 97 - 40, 4) + "  " + harness::right(i % 13, 3) + ".5" + std::string(600, ' ') +
            "\n";
  return text;
}

int read_points() {
  mark("open");
  listio::open(10, points_file);
  mark("read");
  std::int32_t x_sum = 0;
  float y_sum = 0;
  for (int i = 0; i < 400; ++i) {
    std::int32_t x = 0;
    float y = 0;
    listio::read(10, catch_none, x, y);
    x_sum += x;
    y_sum += y;
  }
  listio::write(default_output_unit, "zbir ", x_sum, y_sum);
  return 0;
}

int write_records() {
  mark("open");
  listio::open(11, records_file);
  for (std::int32_t i = 1; i <= 300; ++i) listio::write(11, i, i * 7);
  // 80 KiB on the console: more than one block of it.
  for (std::int32_t i = 1; i <= 2000; ++i) listio::write(default_output_unit, "linija broj ", i, " od 2000");
  // A record of 400 characters: longer than a record holds in place. Its
  // format is compiled first for the console, whose block lends the room for
  // it, so that the file's record is the first to need more storage.
  listio::list<std::int32_t> values;
  values.allocate(100);
  listio::write_formatted(default_output_unit, "(100I4)", values);
  mark("long record");
  listio::write_formatted(11, "(100I4)", values);
  listio::write(default_output_unit, "kraj");
  return 0;
}

int formatted_writes() {
  listio::write(default_output_unit, "pre formata");
  mark("format");
  listio::write_formatted(default_output_unit, "(' x =', I6, ' y =', I4.2, 2(' ; ', I3), ' kraj reda')", 12,
                          7, 1, 2);
  listio::write_formatted(default_output_unit, "(3I4)", 1, 2, 3, 4, 5);
  return 0;
}

// The format of a file's first formatted statement is compiled at its
// begin, before the file is set up: its storage report still names the file.
int format_for_a_file() {
  listio::open(11, records_file);
  mark("format");
  listio::write_formatted(11, "(I4, ' x')", 7);
  return 0;
}

int lists_and_tables() {
  listio::write(default_output_unit, "pre nizova");
  listio::list<float> values;
  mark("list");
  values.allocate(50);
  for (std::int32_t i = 1; i <= 50; ++i) values(i) = static_cast<float>(i) / 4;
  listio::table<std::int32_t> grid;
  mark("table");
  grid.allocate(4, 6);
  for (std::int32_t j = 1; j <= 6; ++j)
    for (std::int32_t i = 1; i <= 4; ++i) grid(i, j) = 10 * i + j;
  listio::write(default_output_unit, values);
  listio::write(default_output_unit, grid);
  return 0;
}

// The first position of the smallest x, kept in a temporary as pointscan's
// search keeps it, and the value there fetched through another.
int location_search() {
  listio::list<std::int32_t> x;
  x.allocate(400);
  listio::open(10, points_file);
  mark("read");
  for (std::int32_t i = 1; i <= 400; ++i) {
    float y = 0;
    listio::read(10, catch_none, x(i), y);
  }
  const std::int32_t one = 1;
  listio::array_descriptor found{};
  mark("temporary");
  listio::create_temporary(found, 1, &one);
  auto& position = *static_cast<std::int32_t*>(found.base);
  position = 1;
  for (std::int32_t i = 2; i <= 400; ++i)
    if (x(i) < x(position)) position = i;
  listio::array_descriptor value{};
  listio::create_temporary(value, 1, &one);
  *static_cast<std::int32_t*>(value.base) = x(position);
  listio::write(default_output_unit, "najmanji x ", *static_cast<std::int32_t*>(value.base), " na mestu ",
                position);
  listio::release_temporary(value);
  listio::release_temporary(found);
  return 0;
}

int blank_name_open() {
  listio::write(default_output_unit, "pre otvaranja");
  mark("open");
  listio::open(12, "   ");
  mark("read");
  std::int32_t value = 0;
  listio::read(12, catch_none, value);
  listio::write(default_output_unit, "procitano ", value);
  return 0;
}

std::vector<sequence> sequences() {
  options points;
  points.files[points_file] = points_text();
  options argument;
  argument.files[argument_file] = "271828\n";
  argument.args = {argument_file};
  const std::string storage = general_report(6700);
  return {
      {"read values across blocks",
       points,
       read_points,
       {{"open", unit_report(6700, "OPEN", points_file)}},
       "read"},
      {"records to a file and the console",
       {},
       write_records,
       {{"open", unit_report(6700, "OPEN", records_file)},
        {"long record", unit_report(6700, "WRITE", records_file)}}},
      {"formatted writes", {}, formatted_writes, {{"format", unit_report(6700, "WRITE", "CON")}}},
      {"a format for a file", {}, format_for_a_file, {{"format", unit_report(6700, "WRITE", records_file)}}},
      {"a list and a table",
       {},
       lists_and_tables,
       {{"list", general_report(6772)}, {"table", general_report(6772)}}},
      {"a location search with temporaries",
       points,
       location_search,
       {{"temporary", general_report(6763)}},
       "read"},
      {"a blank name from the command line",
       argument,
       blank_name_open,
       {{"open", unit_report(6700, "OPEN", argument_file)}},
       "read"},
  };
}

TEST(AllocationSweep, EachFailingRequestEndsTheRunWithOneStorageReportAndLosesNothingElse) {
  for (sequence& c : sequences()) {
    SCOPED_TRACE(c.name);
    c.opts.timeout_ms = 5000;
    const result clean = run_failing(c.opts, c.body, 0);
    ASSERT_EQ(clean.exit_status, 0) << show(clean.err);
    ASSERT_EQ(clean.err, "");
    const std::uint64_t count = std::stoull(clean.value("requests").text);
    ASSERT_GT(count, 0u);
    // The first request is the console's, at the start of the run.
    EXPECT_EQ(run_failing(c.opts, c.body, 1).err, general_report(6700));
    for (const pinned_report& p : c.pinned) {
      SCOPED_TRACE(p.step);
      const result r = run_failing(c.opts, c.body, std::stoull(clean.value(p.step).text) + 1);
      EXPECT_EQ(r.err, p.err) << show(r.err);
    }
    const std::uint64_t input_block = c.first_read ? std::stoull(clean.value(c.first_read).text) + 1 : 0;
    for (std::uint64_t failing = 1; failing <= count; ++failing) {
      SCOPED_TRACE("request " + std::to_string(failing) + " of " + std::to_string(count));
      const result r = run_failing(c.opts, c.body, failing);
      EXPECT_FALSE(r.timed_out);
      if (failing == input_block) {
        EXPECT_EQ(r.exit_status, 0) << show(r.err);
        EXPECT_EQ(r.out, clean.out);
        EXPECT_EQ(r.files, clean.files);
        continue;
      }
      EXPECT_EQ(r.exit_status, 1) << show(r.err);
      EXPECT_NE(storage_report_number(r.err), 0) << show(r.err);
      EXPECT_TRUE(is_prefix(r.out, clean.out)) << show(r.out);
      for (const auto& [name, bytes] : r.files) {
        const auto input = c.opts.files.find(name);
        if (input != c.opts.files.end())
          EXPECT_EQ(bytes, input->second) << name;
        else
          EXPECT_TRUE(clean.files.count(name) && is_prefix(bytes, clean.files.at(name)))
              << name << show(bytes);
      }
    }
  }
}

}  // namespace
