// Checks the exact digits of every finite 4-byte real, and its F and E
// fields, against the plain decimal model of tests/reference. The model
// walks each block of floats of one exponent by adding the unit of the last
// place, so it stays exact without being built afresh for every float. The
// places of the fields cycle with the bit pattern: F from 0 to 150, E from
// 1 to 113, so that every rounding position meets every magnitude.
//
// usage: real_field_exhaustive [threads]   (0 or none: one per core)
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "every_float.h"
#include "format.h"
#include "number_text.h"
#include "record_output.h"
#include "reference/real_field_reference.h"

namespace {

constexpr int fixed_place_cycle = 151;
constexpr int exponent_digit_cycle = 113;

std::mutex print_mutex;

listio::detail::record_room collect(void* destination, const char* bytes, std::size_t length) {
  static_cast<std::string*>(destination)->assign(bytes, length);
  return {};
}

// The exact digits as the model's places show them.
bool same_digits(const listio::detail::exact_decimal& exact, const reference::decimal_places& places) {
  int first = 0;
  while (first < reference::places && places.digit[static_cast<std::size_t>(first)] == 0) ++first;
  int last = reference::places;
  while (last > first && places.digit[static_cast<std::size_t>(last - 1)] == 0) --last;
  if (exact.count != last - first) return false;
  if (exact.count > 0 && exact.exponent != reference::whole_places - first) return false;
  for (int k = 0; k < exact.count; ++k)
    if (exact.digits[k] != reference::place(places, first + k)) return false;
  return true;
}

void report(std::uint32_t bits, const char* what, const std::string& got, const std::string& expected) {
  const std::lock_guard<std::mutex> lock(print_mutex);
  std::printf("mismatch %08X %s: got %s expected %s\n", static_cast<unsigned>(bits), what, got.c_str(),
              expected.c_str());
}

// A block lies within one exponent and sign.
void check_block(std::uint64_t first, every_float::counts& local) {
  const float first_value = std::bit_cast<float>(static_cast<std::uint32_t>(first));
  if (!std::isfinite(first_value)) return;  // the whole block is infinities and NaNs
  std::string text;
  listio::detail::record_output out;
  out.direct_to(collect, &text);
  listio::detail::exact_decimal exact;
  reference::decimal_places places = reference::exact_places(first_value);
  const reference::decimal_places unit = reference::unit_in_last_place(first_value);
  for (std::uint64_t pattern = first; pattern < first + every_float::block_size;
       ++pattern, places.add(unit)) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    const float value = std::bit_cast<float>(bits);
    ++local.checked;
    bool alike = true;
    listio::detail::exact_decimal_digits(value, exact);
    if (!same_digits(exact, places)) {
      alike = false;
      if (local.mismatches < 5)
        report(bits, "digits", std::string(exact.digits, static_cast<std::size_t>(exact.count)), "");
    }
    const int f = static_cast<int>(pattern % fixed_place_cycle);
    const std::string fixed = reference::fixed_text(places, f);
    listio::detail::put_fixed_field(out, value, static_cast<std::int32_t>(fixed.size()), f);
    out.end_record();
    if (text != fixed) {
      alike = false;
      if (local.mismatches < 5) report(bits, "F", text, fixed);
    }
    const int e = 1 + static_cast<int>(pattern % exponent_digit_cycle);
    const std::string exponent = reference::exponent_text(places, e);
    listio::detail::put_exponent_field(out, value, static_cast<std::int32_t>(exponent.size()), e);
    out.end_record();
    if (text != exponent) {
      alike = false;
      if (local.mismatches < 5) report(bits, "E", text, exponent);
    }
    if (!alike) ++local.mismatches;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const every_float::sweep sweep = every_float::check_every_block(argc, argv, check_block);
  std::printf(
      "checked the digits and an F and an E field of %llu finite values on %u threads: %llu mismatches, %.1f "
      "s\n",
      static_cast<unsigned long long>(sweep.total.checked), sweep.threads,
      static_cast<unsigned long long>(sweep.total.mismatches), sweep.seconds);
  return sweep.exit_status();
}
