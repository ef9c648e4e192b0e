// The checked store of a computed real.
#pragma once

#include "listio/export.h"

namespace listio {

// Rounds a result computed in double precision to a 4-byte real, as storing
// it does. A result that is no finite 4-byte real ends the run with the
// floating-point report: overflow when it is infinite or rounds to infinity,
// invalid for NaN. The check works on the bit patterns, so it holds whatever
// the floating-point environment and the optimiser do, on hardware that
// traps and on hardware that cannot.
LISTIO_API float store_real(double result);

}  // namespace listio
