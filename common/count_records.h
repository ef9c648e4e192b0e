// The counting pass over a data file: records are counted while the first
// value of each reads as an integer; end of file or any error ends the
// count silently.
#pragma once

#include <cstdint>

#include "listio/statements.h"

namespace programs {

inline std::int32_t count_records(std::int32_t unit) {
  std::int32_t count = 0;
  std::int32_t scratch = 0;
  while (listio::read(unit, listio::catch_all, scratch) == 0) ++count;
  return count;
}

}  // namespace programs
