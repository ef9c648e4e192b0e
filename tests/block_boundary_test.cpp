// Values that meet the end of a 1024-byte input block: converted in place
// while they lie in the buffer whole, kept aside before a refill overwrites
// it.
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

}  // namespace
