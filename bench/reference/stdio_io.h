// What the C stdio references (stdio_*) share: the widths of the fields,
// the count of the leading records of a data file, and a real written with
// printf.
#pragma once

#include <cmath>
#include <cstdio>

#include "../../listio/src/number_text.h"

namespace stdio_io {

// The widths of the console text, from the library's one source of them; a
// field is one column wider after another number.
inline constexpr int integer_field = listio::detail::list_integer_field;
inline constexpr int real_field = listio::detail::list_real_field;

// Records whose first value is an integer, up to the first that is not;
// the file is rewound afterwards.
inline int count_records(FILE* in) {
  int n = 0;
  int scratch = 0;
  // Counted while the first value of a record reads as an integer (fscanf
  // also takes the 1 of 1.5, which the data here never hold).
  while (std::fscanf(in, "%d%*[^\n]", &scratch) == 1) ++n;
  std::rewind(in);
  return n;
}

// %f in the fixed form's range (1 <= |value| < real_digit_scale) and %E
// otherwise: the same field widths and forms as the console text, with the
// exact digits of printf.
inline void put_real(float value, int width) {
  constexpr int places = listio::detail::real_fraction_digits;
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude >= 1.0 && magnitude < static_cast<double>(listio::detail::real_digit_scale))
    std::printf("%*.*f", width, places, static_cast<double>(value));
  else
    std::printf("%*.*E", width, places, static_cast<double>(value));
}

}  // namespace stdio_io
