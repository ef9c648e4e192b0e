// Checks the real text of every finite 4-byte real against the plain
// big-integer model, which rounds to 17 digits and then to 7 as the rule
// says. Takes a minute or two in a Release build.
//
// usage: real_text_exhaustive [threads]   (0 or none: one per core)
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "number_text.h"
#include "reference/real_text_reference.h"
#include "wide_arithmetic.h"

namespace {

// Worker threads claim blocks of bit patterns from a shared atomic counter until all 2^32 are
// taken, and compare two library formatting routines with the reference for each finite value.
// Each worker keeps its own counts and adds them to the shared totals when it runs out of blocks,
// so the totals are complete only after every join.
constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;
constexpr std::uint64_t block_size = std::uint64_t{1} << 20;

// Holds the first unclaimed pattern, not a block index; it runs past pattern_count as each worker
// makes its last claim, which 64 bits leave room for.
std::atomic<std::uint64_t> next_block{0};
std::atomic<std::uint64_t> checked{0};
std::atomic<std::uint64_t> mismatches{0};
std::mutex print_mutex;

void check_blocks() {
  std::uint64_t local_checked = 0;
  std::uint64_t local_mismatches = 0;
  char text[64];
  char placed[64];
  char* const placed_end = placed + 24;  // as the list layout places it: ending at its field's end
  for (;;) {
    const std::uint64_t first = next_block.fetch_add(block_size);
    if (first >= pattern_count) {
      break;
    }
    // The counter must be 64-bit: the last block ends at exactly 2^32, which a 32-bit counter
    // would wrap past without ending the loop.
    for (std::uint64_t pattern = first; pattern < first + block_size; ++pattern) {
      const auto bits = static_cast<std::uint32_t>(pattern);
      if ((bits & 0x7F800000) == 0x7F800000) {
        continue;  // infinities and NaNs never reach output
      }
      const float value = std::bit_cast<float>(bits);
      ++local_checked;
      const int length = listio::detail::real_text(value, text);
      const std::string expected = reference::real_text(value);
      const bool fits = length > 0 && length <= listio::detail::real_text_capacity;
      const char* const start = listio::detail::real_text_ending_at(value, placed_end);
      const bool placed_alike =
          fits && placed_end - start == length &&
          std::equal(start, static_cast<const char*>(placed_end), static_cast<const char*>(text));
      // The order matters: a length out of range stops here, before a negative one could be cast
      // to a huge size_t.
      if (!fits || !placed_alike ||
          expected.compare(0, std::string::npos, text, static_cast<std::size_t>(length)) != 0) {
        // The limit is per worker, so 8 threads can print up to 40 lines; later mismatches are
        // still counted.
        if (++local_mismatches <= 5) {
          const std::lock_guard<std::mutex> lock(print_mutex);
          std::printf("mismatch %08X: got %.*s expected %s\n", static_cast<unsigned>(bits), fits ? length : 0,
                      text, expected.c_str());
        }
      }
    }
  }
  checked += local_checked;
  mismatches += local_mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 0;
  // Non-numeric text also parses to 0 and lands here; hardware_concurrency may itself return 0,
  // hence the minimum of one.
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(check_blocks);
  }
  for (auto& worker : workers) {
    worker.join();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("checked %llu finite values on %u threads (%s 128-bit arithmetic): %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(checked.load()), threads,
              listio::detail::portable_wide_arithmetic ? "portable" : "native",
              static_cast<unsigned long long>(mismatches.load()), elapsed.count());
  // Skipped patterns are 2 signs times 2^23 fractions, or 2^24, so success also requires exactly
  // 4278190080 checked values.
  return mismatches.load() == 0 && checked.load() == pattern_count - (std::uint64_t{1} << 24) ? 0 : 1;
}
