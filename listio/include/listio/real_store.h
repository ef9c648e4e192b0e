// The checked store of a computed real.
#pragma once

#include <bit>
#include <cstdint>

#include "listio/export.h"

#if LISTIO_CXX20
namespace listio {

// Reports a result that is no finite 4-byte real with the floating-point
// report (invalid for NaN, overflow otherwise) and ends the run.
[[noreturn]] LISTIO_API void report_unstorable_real(double result);

// Rounds a result computed in double precision to a 4-byte real, as storing
// it does. A result that is no finite 4-byte real ends the run with the
// floating-point report: overflow when it is infinite or rounds to infinity,
// invalid for NaN. The check works on the bit pattern of the stored value
// (NaN, an infinity and a rounding to infinity all leave its exponent bits
// set), so it holds whatever the floating-point environment and the
// optimiser do, on hardware that traps and on hardware that cannot.
inline float store_real(double result) {
  constexpr std::uint32_t float_exponent = 0x7F800000u;
  const auto stored = static_cast<float>(result);
  if ((std::bit_cast<std::uint32_t>(stored) & float_exponent) == float_exponent) [[unlikely]]
    report_unstorable_real(result);
  return stored;
}

}  // namespace listio
#endif  // LISTIO_CXX20
