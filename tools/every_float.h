// The sweep over every bit pattern of a 4-byte real that the exhaustive
// checks share: blocks of 2^20 patterns (each of one sign and exponent)
// handed to the threads one at a time, and the counts they add up.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace every_float {

inline constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;
inline constexpr std::uint64_t block_size = std::uint64_t{1} << 20;
inline constexpr std::uint64_t finite_count = pattern_count - (std::uint64_t{1} << 24);

// What one thread has checked, and how many of those differed.
struct counts {
  std::uint64_t checked = 0;
  std::uint64_t mismatches = 0;
};

struct sweep {
  counts total;
  unsigned threads = 0;
  double seconds = 0;
  // 0 when every finite value was checked and none differed.
  int exit_status() const { return total.mismatches == 0 && total.checked == finite_count ? 0 : 1; }
};

// Calls check_block(first, counts) for the block of patterns from `first`,
// on the threads the command line asks for (argv[1]; 0 or none: one per
// core).
template <class CheckBlock>
sweep check_every_block(int argc, char** argv, CheckBlock check_block) {
  sweep result;
  result.threads = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 0;
  if (result.threads == 0) result.threads = std::max(1U, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> next_block{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < result.threads; ++i)
    workers.emplace_back([&] {
      counts local;
      for (std::uint64_t first; (first = next_block.fetch_add(block_size)) < pattern_count;)
        check_block(first, local);
      checked += local.checked;
      mismatches += local.mismatches;
    });
  for (std::thread& worker : workers) worker.join();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.total = {checked.load(), mismatches.load()};
  return result;
}

}  // namespace every_float
