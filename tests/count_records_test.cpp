// The counting pass of pointscan and pritisak (common/count_records.h), run
// in the child as the programs begin: the end of the file and a first value
// that is no integer end a count silently; a failure of the file itself is
// reported by the read statement it happens in, and no record is dropped or
// counted twice on the way.
#include "../common/count_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connection.h"
#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::field;
using harness::lines;
using harness::options;
using harness::result;
using harness::run_body;
using harness::show;
using harness::unit_report;
using listio::detail::native_handle;
using listio::detail::open_access;
using listio::detail::open_creation;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::system_platform;

// The file whose second read fails once, as an I/O fault (EIO) does; set in
// the child before the fault is put in.
std::string faulty_name;
native_handle faulty_handle = -1;
int reads_before_fault = 1;

os_error open_noting(const char* path, open_access access, open_creation creation, native_handle* handle) {
  const os_error error = system_platform().open(path, access, creation, handle);
  if (error == os_error::none && faulty_name == path) faulty_handle = *handle;
  return error;
}

os_error read_failing_once(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  if (handle == faulty_handle && reads_before_fault-- == 0) return os_error::other;
  return system_platform().read(handle, bytes, count, done);
}

// One record per line: the first value an integer, then what follows it.
std::string records(int count, const std::string& rest) {
  std::string data;
  for (int i = 1; i <= count; ++i) data += std::to_string(i * 37 % 1000) + rest + "\n";
  return data;
}

constexpr std::size_t block = listio::detail::file_input_block_size;

// The records with blanks before the first, so that a line end stands at
// `offset`: with `block`, the first input block ends just after the last
// value of a record; with block + 2, two bytes before that value's end.
std::string line_end_at(std::size_t offset, const std::string& data) {
  return std::string(offset - data.rfind('\n', offset), ' ') + data;
}

struct counting_case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // opened as units 10, 20, ... and counted in turn
  std::vector<int> counts;                                 // of the clean run
  std::string faulty;                                      // the file whose second read fails; empty: none
};

// Opens and counts the files as the programs do, then shows the counts.
result count_files(const counting_case& c, const std::string& faulty) {
  options o;
  for (const auto& [name, bytes] : c.files) o.files[name] = bytes;
  return run_body(o, [&c, faulty] {
    faulty_name = faulty;
    platform().open = open_noting;
    platform().read = read_failing_once;
    const auto units = static_cast<std::int32_t>(c.files.size());
    for (std::int32_t k = 1; k <= units; ++k) listio::open(10 * k, c.files[k - 1].first);
    std::vector<std::int32_t> counts;
    for (std::int32_t k = 1; k <= units; ++k) counts.push_back(programs::count_records(10 * k));
    for (std::int32_t n : counts) listio::write(listio::default_output_unit, n);
    return 0;
  });
}

TEST(CountRecords, AFailingReadIsReportedAndNoRecordIsLost) {
  // Each file is longer than a block, so that its second read falls inside
  // the count, in the middle of a record: after its last value, or inside it.
  const counting_case cases[] = {
      {"pointscan", {{"ulaz.dat", line_end_at(block, records(12000, " 5"))}}, {12000}, "ulaz.dat"},
      {"pointscan, inside y",
       {{"ulaz.dat", line_end_at(block + 2, records(12000, " 0.5"))}},
       {12000},
       "ulaz.dat"},
      {"pritisak, ro.dat",
       {{"ro.dat", line_end_at(block, records(17000, ""))}, {"h.dat", records(3, "")}},
       {17000, 3},
       "ro.dat"},
      {"pritisak, inside a value of h.dat",
       {{"ro.dat", records(2, "")}, {"h.dat", line_end_at(block + 1, records(17000, ""))}},
       {2, 17000},
       "h.dat"},
  };
  for (const counting_case& c : cases) {
    SCOPED_TRACE(c.name);
    const result clean = count_files(c, "");
    std::vector<std::string> shown;
    for (int n : c.counts) shown.push_back(field(n));
    EXPECT_EQ(clean.out, lines(shown)) << show(clean.out);
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(clean.exit_status, 0);

    const result r = count_files(c, c.faulty);
    EXPECT_EQ(r.err, unit_report(6500, "READ", c.faulty)) << show(r.err);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(clean.out.rfind(r.out, 0), 0u) << show(r.out);
  }
}

TEST(CountRecords, AValueThatIsNoIntegerEndsTheCountSilently) {
  const std::string points = records(181, " 5");
  const counting_case cases[] = {
      {"a real", {{"ulaz.dat", points + "1.5 2\n" + points}}, {181}, ""},
      {"an integer out of range", {{"ulaz.dat", points + "2147483648 2\n" + points}}, {181}, ""},
      {"a quoted value", {{"ulaz.dat", points + "'x' 2\n" + points}}, {181}, ""},
      {"the first record", {{"ulaz.dat", "1E3 2\n" + points}}, {0}, ""},
  };
  for (const counting_case& c : cases) {
    SCOPED_TRACE(c.name);
    const result r = count_files(c, "");
    EXPECT_EQ(r.out, lines({field(c.counts[0])})) << show(r.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

}  // namespace
