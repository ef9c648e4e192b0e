// Values that meet the end of a file's input block: converted in place
// while they lie in the buffer whole, kept aside before a refill overwrites
// it. Record ends found near the value or past the block, the input block
// taken at the first read only, the cut of a write after reads inside it,
// and console records laid out where the console's output block fills.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection.h"
#include "console.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"
#include "storage.h"

namespace {

using harness::options;
using harness::result;
using harness::show;
using listio::detail::native_handle;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::system_platform;

constexpr std::size_t block = listio::detail::file_input_block_size;
constexpr std::size_t console_block = listio::detail::console_output_block_size;

// The file's first block ends with `before` (padded in front with blanks);
// the rest follows in the next block.
std::string across_blocks(const std::string& before, const std::string& after) {
  return std::string(block - before.size(), ' ') + before + after;
}

// Reads a file of `data` one value a statement: each of `values` arrives,
// in order, and then the end of the file.
void expect_every_value(const std::string& data, const std::vector<std::int32_t>& values) {
  options o;
  o.files["in.dat"] = data;
  result r = harness::run_body(o, [&values] {
    listio::open(10, "in.dat");
    for (std::size_t k = 0; k < values.size(); ++k) {
      std::int32_t value = -1;
      if (listio::read(10, listio::catch_all, value) != 0 || value != values[k]) harness::report("wrong", k);
    }
    std::int32_t after = 0;
    harness::report("after the last", listio::read(10, listio::catch_all, after));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("wrong"), std::vector<std::string>{});
  EXPECT_EQ(r.values("after the last"), std::vector<std::string>{"-1"});
}

TEST(BlockBoundary, ValuesNextToARefill) {
  // A long record after the boundary overwrites the whole first block.
  const std::string filler = std::string(block + 500, ' ') + "9\n";
  struct row {
    const char* what;
    std::string data;
    std::vector<std::int32_t> expected;  // two one-value reads
  };
  const row rows[] = {
      {"a value straddling the boundary", across_blocks("123", "45\n") + filler, {12345, 9}},
      {"a value before a CR that ends the block", across_blocks("123\r", "\n") + filler, {123, 9}},
      {"a value before a CR LF that ends the block", across_blocks("123\r\n", "") + filler, {123, 9}},
      {"a value before an LF that ends the block", across_blocks("123\n", "") + filler, {123, 9}},
      {"a value ending the block, its blank after it", across_blocks("123", " 7\n") + filler, {123, 9}},
      {"a value ending the block, its CR after it", across_blocks("123", "\r\n") + filler, {123, 9}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.files["in.dat"] = c.data;
    result r = harness::run_body(o, [] {
      listio::open(10, "in.dat");
      for (int k = 0; k < 2; ++k) {
        std::int32_t value = -1;
        listio::read(10, listio::catch_none, value);
        harness::report("value", value);
      }
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    std::vector<std::string> expected;
    for (std::int32_t v : c.expected) expected.push_back(std::to_string(v));
    EXPECT_EQ(r.values("value"), expected);
  }
}

// A read statement ends its record wherever the line end lies: among the
// next bytes, at the end of the block, or in a later block. The rest of the
// records after their value takes every length from 0 to 40, so that their
// ends meet every place of the search and of the block; one rest is longer
// than a block.
TEST(BlockBoundary, RecordEndsAfterTheValue) {
  constexpr int records = 12000;
  const auto rest_length = [](int i) -> std::size_t {
    return i == records - 1 ? block + 100 : static_cast<std::size_t>(i * 7 % 41);
  };
  for (const char* line_end : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
    std::string data;
    std::vector<std::int32_t> values;
    for (int i = 1; i <= records; ++i) {
      data += std::to_string(i) + " " + std::string(rest_length(i), 'x') + line_end;
      values.push_back(i);
    }
    expect_every_value(data, values);
  }
}

// A file of many blocks: before each block end a blank record places the
// end inside a value, between the value and its CR, between CR and LF, or
// just after the LF; the records between end in LF or CR LF, and the last
// has no line end. Every value arrives once, in order.
TEST(BlockBoundary, ManyBlocksGiveEveryValue) {
  constexpr std::size_t blocks = 12;
  const std::size_t places[] = {3, 5, 6, 7};  // in "12345\r\n"
  std::string data;
  std::vector<std::int32_t> values;
  auto add = [&](std::int32_t value, const char* line_end) {
    data += std::to_string(value) + line_end;
    values.push_back(value);
  };
  for (std::size_t k = 1; k <= blocks; ++k) {
    const std::size_t end = k * block;
    while (data.size() + 64 < end)
      add(static_cast<std::int32_t>(values.size() * 7919 % 100000), values.size() % 3 ? "\n" : "\r\n");
    data += std::string(end - data.size() - places[k % 4] - 1, ' ') + "\n";
    add(12345, "\r\n");
  }
  add(678, "");
  expect_every_value(data, values);
}

// The reads and writes of the data file, each with its byte count.
os_error read_noted(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  if (handle > 2) harness::report("transfer", "read " + std::to_string(count));
  return system_platform().read(handle, bytes, count, done);
}
os_error write_noted(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  if (handle > 2) harness::report("transfer", "write " + std::to_string(count));
  return system_platform().write(handle, bytes, count, done);
}

// The first read takes a whole input block; output goes out in blocks of
// up to 1024 bytes as before (records of 14 bytes: 73 to a block), also
// after reads. Without storage for the input block the unit reads in
// 1024-byte blocks, and the value is the same.
TEST(BlockBoundary, TheInputBlockComesWithTheFirstRead) {
  struct row {
    const char* what;
    bool existing;            // the file holds values; else it is created
    bool read_after_writing;  // rewound and read after its records
    bool input_storage;       // storage for the input block is found
    std::vector<std::string> transfers;
    std::int32_t value;  // the value read, 0 when none is
  };
  const std::string read_block = "read " + std::to_string(block);
  const row rows[] = {
      {"written only", false, false, true, {"write 1022", "write 1022", "write 56"}, 0},
      {"written, rewound and read",
       false,
       true,
       true,
       {"write 1022", "write 1022", "write 56", read_block},
       1},
      {"read, then written", true, false, true, {read_block, "write 1022", "write 1022", "write 56"}, 7},
      {"read without storage for the block",
       true,
       false,
       false,
       {"read 1024", "write 1022", "write 1022", "write 56"},
       7},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    if (c.existing) o.files["data.dat"] = "7\n8\n9\n";
    result r = harness::run_body(o, [&c] {
      platform().read = read_noted;
      platform().write = write_noted;
      listio::open(10, "data.dat");
      std::int32_t value = 0;
      if (c.existing) {
        if (!c.input_storage) listio::detail::fail_storage_request(listio::detail::storage_requests() + 1);
        listio::read(10, listio::catch_none, value);
      }
      for (std::int32_t i = 1; i <= 150; ++i) listio::write(10, i);
      if (c.read_after_writing) {
        listio::rewind_unit(10);
        listio::read(10, listio::catch_none, value);
      }
      harness::report("value", value);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("transfer"), c.transfers);
    EXPECT_EQ(r.value("value"), c.value);
  }
}

// A write after reads cuts the file where reading reached, inside the
// input block held: also after a rewind in the middle of the file, and
// after the unit was connected again to the same file under another name.
TEST(BlockBoundary, AWriteAfterReadsCutsTheFileWhereReadingReached) {
  constexpr std::size_t width = 10;  // each record, its LF included
  std::string data;
  for (int i = 1; i <= 20000; ++i) {
    const std::string value = std::to_string(i);
    data += value + std::string(width - 1 - value.size(), ' ') + "\n";
  }
  ASSERT_GT(data.size(), 3 * block);
  struct row {
    const char* what;
    int reads;         // records read first
    int after_rewind;  // records read after a rewind; -1: no rewind
    bool reconnected;  // connected again through another name before the write
    std::size_t kept;  // records left before the written one
  };
  const row rows[] = {
      {"inside the second block", 7000, -1, false, 7000},
      {"rewound in the middle, then read", 9000, 300, false, 300},
      {"connected again under another name", 7000, -1, true, 7000},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.files["in.dat"] = data;
    o.prepare = [](const std::string& dir) {
      ASSERT_EQ(::symlink("in.dat", (dir + "/alias.dat").c_str()), 0);
    };
    result r = harness::run_body(o, [&c] {
      listio::open(10, "in.dat");
      std::int32_t value = 0;
      for (int k = 0; k < c.reads; ++k) listio::read(10, listio::catch_none, value);
      if (c.after_rewind >= 0) {
        listio::rewind_unit(10);
        for (int k = 0; k < c.after_rewind; ++k) listio::read(10, listio::catch_none, value);
      }
      if (c.reconnected) listio::open(10, "alias.dat");
      harness::report("value", value);
      listio::write(10, "novo");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("value"), c.kept);
    EXPECT_TRUE(r.files["in.dat"] == data.substr(0, c.kept * width) + " novo\r\n")
        << show(r.files["in.dat"].substr(c.kept * width - width));
  }
}

// Console records of every length up to a full record, a blank line, a new
// page and an overprint among them, and records longer than the room past
// the block, fill several output blocks: every byte arrives once, each
// record after the line control its first character asks for.
TEST(BlockBoundary, ConsoleRecordsAcrossTheOutputBlock) {
  const std::string long_text(3000, 'w');
  // About 46 bytes a record.
  constexpr int records = static_cast<int>(4 * console_block / 46);
  options o;
  result r = harness::run_body(o, [&long_text] {
    int status = 0;
    for (int i = 0; i < records; ++i) {
      status |=
          listio::write(listio::default_output_unit, std::string(static_cast<std::size_t>(1 + i % 78), 'a'));
      if (i % 500 == 7) status |= listio::write_formatted(listio::default_output_unit, "('0zero')");
      if (i % 500 == 8) status |= listio::write_formatted(listio::default_output_unit, "('1page')");
      if (i % 500 == 9) status |= listio::write_formatted(listio::default_output_unit, "('+over')");
      if (i % 500 == 10)
        status |= listio::write_formatted(listio::default_output_unit, ("(' " + long_text + "')").c_str());
    }
    return status;
  });
  std::string expected;
  for (int i = 0; i < records; ++i) {
    if (i > 0) expected += "\r\n";
    expected += std::string(static_cast<std::size_t>(1 + i % 78), 'a');
    if (i % 500 == 7) expected += "\r\n\r\nzero";
    if (i % 500 == 8) expected += "\r\n\f\r \rpage";
    if (i % 500 == 9) expected += "\rover";
    if (i % 500 == 10) expected += "\r\n" + long_text;
  }
  expected += "\r\n";
  ASSERT_GT(expected.size(), 3 * console_block);
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected);
}

}  // namespace
