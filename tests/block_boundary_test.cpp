// Values that meet the end of a 1024-byte input block: converted in place
// while they lie in the buffer whole, kept aside before a refill overwrites
// it. Record ends found near the value or past the block, and console
// records laid out where the 64 KiB output block fills.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "listio/statements.h"

namespace {

using harness::options;
using harness::result;
using harness::show;

constexpr std::size_t block = 1024;
constexpr std::size_t console_block = 64 * 1024;

// The file's first block ends with `before` (padded in front with blanks);
// the rest follows in the next block.
std::string across_blocks(const std::string& before, const std::string& after) {
  return std::string(block - before.size(), ' ') + before + after;
}

TEST(BlockBoundary, ValuesNextToARefill) {
  // A long record after the boundary overwrites the whole first block.
  const std::string filler = std::string(1500, ' ') + "9\n";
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
  constexpr int records = 402;
  const auto rest_length = [](int i) -> std::size_t {
    return i == records - 1 ? 1100 : static_cast<std::size_t>(i * 7 % 41);
  };
  for (const char* line_end : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
    std::string data;
    for (int i = 1; i <= records; ++i)
      data += std::to_string(i) + " " + std::string(rest_length(i), 'x') + line_end;
    options o;
    o.files["in.dat"] = data;
    result r = harness::run_body(o, [] {
      listio::open(10, "in.dat");
      for (std::int32_t k = 1; k <= records; ++k) {
        std::int32_t value = -1;
        if (listio::read(10, listio::catch_all, value) != 0 || value != k) harness::report("wrong", k);
      }
      std::int32_t after = 0;
      harness::report("after the last", listio::read(10, listio::catch_all, after));
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("wrong"), std::vector<std::string>{});
    EXPECT_EQ(r.values("after the last"), std::vector<std::string>{"-1"});
  }
}

// Console records of every length up to a full record, a blank line, a new
// page and an overprint among them, and records longer than the room past
// the block, fill several 64 KiB blocks: every byte arrives once, each
// record after the line control its first character asks for.
TEST(BlockBoundary, ConsoleRecordsAcrossTheOutputBlock) {
  const std::string long_text(3000, 'w');
  options o;
  result r = harness::run_body(o, [&long_text] {
    int status = 0;
    for (int i = 0; i < 5000; ++i) {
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
  for (int i = 0; i < 5000; ++i) {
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
