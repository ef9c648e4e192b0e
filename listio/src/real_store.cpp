/*
 * Turns a result that could not be stored into a math report that ends the run, as invalid for a
 * not-a-number and as overflow otherwise.
 */
#include "listio/real_store.h"

#include <bit>
#include <cstdint>

#include "run.h"

namespace listio {

void report_unstorable_real(double result) {
  constexpr std::uint64_t double_fraction = 0x000FFFFFFFFFFFFFu;
  constexpr std::uint64_t double_exponent = 0x7FF0000000000000u;
  const auto bits = std::bit_cast<std::uint64_t>(result);
  // An infinity also has every exponent bit set, but its fraction is zero, so it counts as
  // overflow.
  const bool not_a_number = (bits & double_exponent) == double_exponent && (bits & double_fraction) != 0;
  detail::report_math_fault(not_a_number ? detail::math_fault::invalid : detail::math_fault::overflow);
}

}  // namespace listio
