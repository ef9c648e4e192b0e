// The counting pass over a data file: records are counted while the first
// value of each reads as an integer. The end of the file, or a value that
// is no integer, ends the count silently; a failure of the file itself
// (reading it failed, no memory for the unit) is no end of the data: the
// read is made again without catching, so that the failure is reported as
// any other and ends the run.
#pragma once

#include <cstdint>

#include "listio/statements.h"

namespace programs {

// Whether a caught status says that the value's text is no integer.
inline bool is_text_error(int status) {
  return (status >= 6100 && status <= 6104) || status == 6302 || status == 6303 ||
         (status >= 6502 && status <= 6504);
}

inline std::int32_t count_records(std::int32_t unit) {
  std::int32_t count = 0;
  std::int32_t scratch = 0;
  for (;;) {
    if (int status = listio::read(unit, listio::catch_all, scratch)) {
      if (status == -1 || is_text_error(status)) return count;
      // A failure that does not come back was passing: the record counts.
      listio::read(unit, listio::catch_none, scratch);
    }
    ++count;
  }
}

}  // namespace programs
