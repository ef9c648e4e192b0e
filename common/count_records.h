// The counting pass over a data file: records are counted while the first
// value of each reads as an integer. The end of the file, or a value that
// is no integer, ends the count silently; every other failure of the read
// (reading the file failed, no memory for the unit) is no end of the data
// and is left uncaught, so that its read statement reports it and the run
// ends. Catching it instead would leave the unit inside the record.
#pragma once

#include <cstdint>

#include "listio/statements.h"

namespace programs {

inline std::int32_t count_records(std::int32_t unit) {
  std::int32_t count = 0;
  std::int32_t scratch = 0;
  while (listio::read(unit, listio::catch_end + listio::catch_value, scratch) == 0) ++count;
  return count;
}

}  // namespace programs
