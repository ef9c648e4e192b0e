// Checks the real text of every finite 4-byte real against the plain
// big-integer model, which rounds to 17 digits and then to 7 as the rule
// says. Takes a minute or two in a Release build.
//
// usage: real_text_exhaustive [threads]   (0 or none: one per core)
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "every_float.h"
#include "number_text.h"
#include "reference/real_text_reference.h"
#include "wide_arithmetic.h"

namespace {

std::mutex print_mutex;

void check_block(std::uint64_t first, every_float::counts& local) {
  char text[64];
  char placed[64];
  char* const placed_end = placed + 24;  // as the list layout places it: ending at its field's end
  for (std::uint64_t pattern = first; pattern < first + every_float::block_size; ++pattern) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    if ((bits & 0x7F800000) == 0x7F800000) continue;  // infinities and NaNs never reach output
    const float value = std::bit_cast<float>(bits);
    ++local.checked;
    const int length = listio::detail::real_text(value, text);
    const std::string expected = reference::real_text(value);
    const bool fits = length > 0 && length <= listio::detail::real_text_capacity;
    const char* const start = listio::detail::real_text_ending_at(value, placed_end);
    const bool placed_alike =
        fits && placed_end - start == length &&
        std::equal(start, static_cast<const char*>(placed_end), static_cast<const char*>(text));
    if (!fits || !placed_alike ||
        expected.compare(0, std::string::npos, text, static_cast<std::size_t>(length)) != 0) {
      if (++local.mismatches <= 5) {
        const std::lock_guard<std::mutex> lock(print_mutex);
        std::printf("mismatch %08X: got %.*s expected %s\n", static_cast<unsigned>(bits), fits ? length : 0,
                    text, expected.c_str());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const every_float::sweep sweep = every_float::check_every_block(argc, argv, check_block);
  std::printf("checked %llu finite values on %u threads (%s 128-bit arithmetic): %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(sweep.total.checked), sweep.threads,
              listio::detail::portable_wide_arithmetic ? "portable" : "native",
              static_cast<unsigned long long>(sweep.total.mismatches), sweep.seconds);
  return sweep.exit_status();
}
