// Run-time sized arrays: descriptor set-up, element order, storage, and the
// storage failures that end the run.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/arrays.h"
#include "listio/statements.h"

// The storage failures below ask the heap for more than the address space;
// under AddressSanitizer such a request must come back empty instead of
// aborting, as it does from the plain heap.
extern "C" __attribute__((used)) const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

using harness::options;
using harness::result;
using harness::run_body;
using harness::show;
using listio::array_bounds;
using listio::array_descriptor;

constexpr std::int32_t int_max = 2147483647;

std::ptrdiff_t bytes_from_base(const array_descriptor& a, const void* element) {
  return static_cast<const char*>(element) - static_cast<const char*>(a.base);
}

// AddressSanitizer notes a refused request on standard error before the
// report; the plain heap refuses silently.
std::string without_sanitizer_notice(std::string err) {
  const std::string_view notice = "WARNING: AddressSanitizer failed to allocate ";
  std::size_t at = err.find(notice);
  if (err.rfind("==", 0) == 0 && at != std::string::npos) err.erase(0, err.find('\n', at) + 1);
  return err;
}

std::string general_report(int number) { return harness::general_report(number); }

struct dimension_expected {
  std::int32_t extent, stride, lower_bound;
};

struct setup_case {
  const char* name;
  std::vector<array_bounds> bounds;
  std::vector<dimension_expected> dimensions;
  std::int32_t offset;
};

// Extent upper - lower + 1 (0 below the lower bound, which is then recorded
// as 1); stride 1, then the first extent; offset minus the sum of lower
// bound times stride.
const setup_case setup_cases[] = {
    {"count 0", {{1, 0}}, {{0, 1, 1}}, -1},
    {"one element", {{1, 1}}, {{1, 1, 1}}, -1},
    {"five elements", {{1, 5}}, {{5, 1, 1}}, -1},
    {"upper far below lower", {{1, -7}}, {{0, 1, 1}}, -1},
    {"lower bound 3", {{3, 5}}, {{3, 1, 3}}, -3},
    {"empty, lower bound 4", {{4, 2}}, {{0, 1, 1}}, -1},
    {"3 by 2", {{1, 3}, {1, 2}}, {{3, 1, 1}, {2, 3, 1}}, -4},
    {"0 by 5", {{1, 0}, {1, 5}}, {{0, 1, 1}, {5, 0, 1}}, -1},
    {"3 by 0", {{1, 3}, {1, 0}}, {{3, 1, 1}, {0, 3, 1}}, -4},
    {"0 by 0", {{1, 0}, {1, 0}}, {{0, 1, 1}, {0, 0, 1}}, -1},
    {"2..4 by 0..1", {{2, 4}, {0, 1}}, {{3, 1, 2}, {2, 3, 0}}, -2},
};

TEST(AllocateArray, SetsUpTheDescriptor) {
  for (const setup_case& c : setup_cases) {
    SCOPED_TRACE(c.name);
    array_descriptor a{};
    const auto rank = static_cast<std::int32_t>(c.bounds.size());
    void* base = listio::allocate_array(a, rank, c.bounds.data(), 4);
    EXPECT_NE(base, nullptr);  // an empty array still gets valid storage
    EXPECT_EQ(a.base, base);
    EXPECT_EQ(a.rank, rank);
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(a.flags & listio::array_allocated, listio::array_allocated);
    for (std::size_t d = 0; d < c.dimensions.size(); ++d) {
      SCOPED_TRACE(d + 1);
      EXPECT_EQ(a.dimension[d].extent, c.dimensions[d].extent);
      EXPECT_EQ(a.dimension[d].stride, c.dimensions[d].stride);
      EXPECT_EQ(a.dimension[d].lower_bound, c.dimensions[d].lower_bound);
    }
  }
}

TEST(AllocateArray, TableElementsLieColumnMajorWithoutGaps) {
  listio::table<float> t;
  t.allocate(3, 2);
  const array_descriptor& a = t.descriptor();
  ASSERT_EQ(t.rows(), 3);
  ASSERT_EQ(t.columns(), 2);
  // (1,1), (2,1), (3,1), (1,2), (2,2), (3,2) are elements 0 to 5 of the block,
  // both through the typed access and through base + 4 (i + j extent1 + offset).
  const std::int32_t order[6][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  for (std::int32_t k = 0; k < 6; ++k) {
    const std::int32_t i = order[k][0];
    const std::int32_t j = order[k][1];
    SCOPED_TRACE(testing::Message() << "(" << i << "," << j << ")");
    EXPECT_EQ(bytes_from_base(a, &t(i, j)), 4 * k);
    EXPECT_EQ(4 * (i + j * a.dimension[0].extent + a.offset), 4 * k);
  }
}

// Until size() becomes the element count, it stays the signed extent, so
// that a caller's arithmetic on it (size() - 1 of an empty list) keeps its
// result; it is deprecated.
TEST(ArrayObject, ListSizeKeepsTheSignedExtentWhileDeprecated) {
  listio::list<float> l;
  l.allocate(0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  static_assert(std::is_same_v<decltype(l.size()), std::int32_t>);
  EXPECT_EQ(l.size() - 1, -1);
#pragma GCC diagnostic pop
  EXPECT_EQ(l.extent(), 0);
  EXPECT_EQ(l.span().size(), 0u);
}

TEST(AllocateArray, ListElementIIsTheIthOfTheBlock) {
  listio::list<float> l;
  l.allocate(4);
  ASSERT_EQ(l.extent(), 4);
  for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(bytes_from_base(l.descriptor(), &l(i)), 4 * (i - 1));
}

TEST(AllocateArray, AWriteOfTheWholeTableListsItInStorageOrder) {
  result r = run_body({}, [] {
    listio::table<float> t;
    t.allocate(3, 2);
    for (std::int32_t j = 1; j <= 2; ++j)
      for (std::int32_t i = 1; i <= 3; ++i) t(i, j) = static_cast<float>(10 * i + j);
    listio::write(listio::default_output_unit, t);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  // Four reals to a line; the continuation line looks like the first.
  EXPECT_EQ(r.out,
            "      11.000000       21.000000       31.000000       12.000000\r\n"
            "      22.000000       32.000000\r\n")
      << show(r.out);
}

TEST(AllocateArray, EmptyArraysGiveEmptyLoops) {
  result r = run_body({}, [] {
    listio::list<float> l;
    listio::table<float> t;
    l.allocate(0);
    t.allocate(0, 5);
    listio::write(listio::default_output_unit, l);
    listio::write(listio::default_output_unit, "table", t, "end");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "\r\ntableend\r\n") << show(r.out);
}

TEST(AllocateArray, StorageIsCleared) {
  // Leave a freed block of the same size full of garbage, where the heap is
  // likely to hand it out again.
  constexpr std::int32_t count = 64;
  void* dirty = std::malloc(4 * count);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xA5, 4 * count);
  std::free(dirty);

  listio::list<float> l;
  l.allocate(count);
  std::vector<unsigned char> zero(4 * count, 0);
  EXPECT_EQ(std::memcmp(l.descriptor().base, zero.data(), zero.size()), 0);
}

TEST(AllocateArray, SecondAllocationOfTheSameArrayEndsTheRun) {
  result r = run_body({}, [] {
    listio::list<float> l;
    l.allocate(2);
    l(1) = 1.0f;
    listio::write(listio::default_output_unit, "before");
    l.allocate(2);
    listio::write(listio::default_output_unit, "after");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, general_report(6316)) << show(r.err);
  EXPECT_EQ(r.out, "before\r\n") << show(r.out);  // the record written before stays
}

TEST(AllocateArray, SecondAllocationFailsEvenWhenEmpty) {
  result r = run_body({}, [] {
    array_descriptor a{};
    array_bounds empty[2] = {{1, 0}, {1, 0}};
    listio::allocate_array(a, 2, empty, 4);
    listio::allocate_array(a, 2, empty, 4);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, general_report(6316)) << show(r.err);
  EXPECT_EQ(r.out, "") << show(r.out);
}

struct storage_failure {
  const char* name;
  std::vector<array_bounds> bounds;
  std::int32_t element_size;
};

const storage_failure storage_failures[] = {
    // The byte count does not fit in an address-sized count.
    {"byte size overflows", {{1, int_max}, {1, int_max}}, 1024},
    // It fits, but lies beyond any address space.
    {"no such storage", {{1, int_max}}, int_max},
    // The descriptor's 32-bit offset cannot hold minus the lower bounds
    // times the strides.
    {"offset beyond 32 bits", {{1, 2}, {-int_max - 1, -int_max - 1}}, 4},
    {"negative element size", {{1, 2}}, -4},
};

TEST(AllocateArray, StorageNotAvailableEndsTheRunWith6772) {
  for (const storage_failure& c : storage_failures) {
    SCOPED_TRACE(c.name);
    result r = run_body({}, [&c] {
      listio::write(listio::default_output_unit, "before");
      array_descriptor a{};
      listio::allocate_array(a, static_cast<std::int32_t>(c.bounds.size()), c.bounds.data(), c.element_size);
      listio::write(listio::default_output_unit, "after");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(without_sanitizer_notice(r.err), general_report(6772)) << show(r.err);
    EXPECT_EQ(r.out, "before\r\n") << show(r.out);
  }
}

// Lists and tables own their storage: a move hands it over and leaves the
// source empty, and a move assignment frees what the target held.
TEST(ArrayObject, MovingHandsTheStorageOver) {
  listio::list<float> a;
  a.allocate(3);
  a(2) = 2.5f;
  const float* storage = a.data();
  listio::list<float> b = std::move(a);
  EXPECT_EQ(b.data(), storage);
  EXPECT_EQ(b.extent(), 3);
  EXPECT_EQ(b(2), 2.5f);
  EXPECT_EQ(a.extent(), 0);  // NOLINT(bugprone-use-after-move): the source is left empty
  EXPECT_EQ(a.data(), nullptr);
  a.allocate(1);  // the source can be allocated again
  listio::table<std::int32_t> t;
  t.allocate(2, 2);
  listio::table<std::int32_t> u;
  u.allocate(5, 5);
  u = std::move(t);
  EXPECT_EQ(u.rows(), 2);
  EXPECT_EQ(u.size(), 4u);
  EXPECT_EQ(t.size(), 0u);  // NOLINT(bugprone-use-after-move)
}

// size(), data(), begin()/end() and the span serve the standard algorithms;
// a table's elements come in storage order, column by column.
TEST(ArrayObject, WorksWithTheStandardAlgorithms) {
  listio::list<std::int32_t> l;
  l.allocate(4);
  std::iota(l.begin(), l.end(), 1);
  EXPECT_EQ(std::accumulate(l.begin(), l.end(), 0), 10);
  std::span<std::int32_t> view = l.span();
  std::reverse(view.begin(), view.end());
  EXPECT_EQ(l(1), 4);
  EXPECT_EQ(l.data()[3], 1);
  listio::table<float> t;
  t.allocate(2, 3);
  std::iota(t.begin(), t.end(), 0.0f);
  EXPECT_EQ(t(2, 1), 1.0f);
  EXPECT_EQ(t(1, 3), 4.0f);
  const std::span<const float> elements = std::as_const(t).span();
  EXPECT_EQ(*std::max_element(elements.begin(), elements.end()), 5.0f);
  const listio::list<std::int32_t>& constant = l;
  EXPECT_EQ(std::count(constant.begin(), constant.end(), 2), 1);
}

// An element outside the extents, or of an array not allocated, ends the
// run with one report; output written before stays written.
TEST(ArrayObject, AnElementOutsideTheArrayEndsTheRun) {
  struct row {
    const char* what;
    std::function<float()> access;
  };
  const row rows[] = {
      {"element 4 of a list of 3",
       [] {
         listio::list<float> l;
         l.allocate(3);
         return l(4);
       }},
      {"element 0",
       [] {
         listio::list<float> l;
         l.allocate(3);
         return l(0);
       }},
      {"a negative subscript",
       [] {
         listio::list<float> l;
         l.allocate(3);
         return l(-1);
       }},
      {"a list not allocated",
       [] {
         listio::list<float> l;
         return l(1);
       }},
      {"a list moved from",
       [] {
         listio::list<float> l;
         l.allocate(3);
         listio::list<float> m = std::move(l);
         return l(1) + m(1);  // NOLINT(bugprone-use-after-move)
       }},
      {"a row beyond the table",
       [] {
         listio::table<float> t;
         t.allocate(3, 2);
         return t(4, 1);
       }},
      {"a column beyond the table",
       [] {
         listio::table<float> t;
         t.allocate(3, 2);
         return t(1, 3);
       }},
      {"an empty table",
       [] {
         listio::table<float> t;
         t.allocate(0, 5);
         return t(1, 1);
       }},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = run_body({}, [&c] {
      listio::open(20, "prost.dat");
      listio::write(20, "zapis");
      listio::write(listio::default_output_unit, "before");
      listio::write(listio::default_output_unit, c.access());
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, general_report(6317)) << show(r.err);
    EXPECT_EQ(r.out, "before\r\n") << show(r.out);
    EXPECT_EQ(r.files["prost.dat"], " zapis\r\n");
  }
}

// 20,000 local lists of 10,000 reals (40 kB each, 800 MB in all) in a loop:
// each frees its storage, so the process grows by a few of them at most.
// AddressSanitizer keeps freed blocks in quarantine, so it is not measured
// there.
TEST(ArrayObject, LocalListsFreeTheirStorage) {
  if (harness::under_address_sanitizer())
    GTEST_SKIP() << "freed storage stays in AddressSanitizer's quarantine";
  result r = run_body({}, [] {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    float total = 0.0f;
    for (std::int32_t k = 0; k < 20000; ++k) {
      listio::list<float> values;
      values.allocate(10000);
      values(10000) = 1.0f;
      total += values(10000);
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    harness::report("growth", std::to_string(after.ru_maxrss - before.ru_maxrss));
    harness::report("total", std::to_string(static_cast<int>(total)));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("total"), "20000");
  ASSERT_TRUE(r.value("growth").present);
  EXPECT_LT(std::stol(r.value("growth").text), 4096) << "kB of peak resident memory gained";
}

TEST(Temporary, HoldsAtLeastFourBytesAndFourPerElement) {
  struct temporary_case {
    std::int32_t rank;
    std::int32_t extents[2];
    std::size_t bytes;
  };
  const temporary_case cases[] = {
      {1, {0, 0}, 4}, {1, {1, 0}, 4}, {1, {5, 0}, 20}, {1, {100, 0}, 400}, {2, {3, 2}, 24}, {2, {0, 7}, 4},
  };
  for (const temporary_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rank " << c.rank << ", " << c.extents[0] << " by " << c.extents[1]);
    array_descriptor t{};
    t.offset = -7;  // what a descriptor used before may hold
    listio::create_temporary(t, c.rank, c.extents);
    ASSERT_NE(t.base, nullptr);
    EXPECT_EQ(t.rank, c.rank);
    EXPECT_EQ(t.offset, 0);
    // Lower bounds 1, the elements column by column without gaps.
    std::int32_t stride = 1;
    for (std::int32_t d = 0; d < c.rank; ++d) {
      SCOPED_TRACE(d + 1);
      EXPECT_EQ(t.dimension[d].extent, c.extents[d]);
      EXPECT_EQ(t.dimension[d].stride, stride);
      EXPECT_EQ(t.dimension[d].lower_bound, 1);
      stride *= c.extents[d];
    }
    EXPECT_GE(malloc_usable_size(t.base), c.bytes);
    // Every byte is writable (an address sanitizer build checks the bounds).
    std::memset(t.base, 0x5A, c.bytes);
    listio::release_temporary(t);
  }
}

// A rank other than 1 or 2, or no extents, is refused as a temporary the
// library cannot make.
TEST(Temporary, RankOutsideOneAndTwoEndsTheRunWith6763) {
  struct row {
    std::int32_t rank;
    bool extents;
  };
  for (const row& c : {row{0, true}, row{3, true}, row{-1, true}, row{1, false}}) {
    SCOPED_TRACE(testing::Message() << "rank " << c.rank << (c.extents ? "" : ", no extents"));
    result r = run_body({}, [&c] {
      array_descriptor t{};
      const std::int32_t extents[3] = {2, 2, 2};
      listio::create_temporary(t, c.rank, c.extents ? extents : nullptr);
      listio::write(listio::default_output_unit, "after");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, general_report(6763)) << show(r.err);
    EXPECT_EQ(r.out, "") << show(r.out);
  }
}

TEST(Temporary, StorageNotAvailableEndsTheRunWith6763) {
  result r = run_body({}, [] {
    array_descriptor t{};
    const std::int32_t extents[2] = {int_max, int_max};
    listio::create_temporary(t, 2, extents);
    listio::write(listio::default_output_unit, "after");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(without_sanitizer_notice(r.err), general_report(6763)) << show(r.err);
  EXPECT_EQ(r.out, "") << show(r.out);
}

}  // namespace
