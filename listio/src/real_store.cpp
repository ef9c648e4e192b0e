#include "listio/real_store.h"

#include <bit>
#include <cstdint>

#include "run.h"

namespace listio {

float store_real(double result) {
  constexpr std::uint64_t double_exponent = 0x7FF0000000000000u;
  constexpr std::uint64_t double_fraction = 0x000FFFFFFFFFFFFFu;
  constexpr std::uint32_t float_exponent = 0x7F800000u;
  auto bits = std::bit_cast<std::uint64_t>(result);
  if ((bits & double_exponent) == double_exponent)
    detail::report_math_fault((bits & double_fraction) != 0 ? detail::math_fault::invalid
                                                            : detail::math_fault::overflow);
  auto stored = static_cast<float>(result);
  if ((std::bit_cast<std::uint32_t>(stored) & float_exponent) == float_exponent)
    detail::report_math_fault(detail::math_fault::overflow);
  return stored;
}

}  // namespace listio
