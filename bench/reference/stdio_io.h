// What the C stdio references (stdio_*) share: the count of the leading
// records of a data file, and a real written with printf.
#pragma once

#include <cmath>
#include <cstdio>

namespace stdio_io {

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

// %f between 1 and 10^7 and %E otherwise: the same field widths and forms
// as the console text, with the exact digits of printf.
inline void put_real(float value, int width) {
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude >= 1.0 && magnitude < 1e7)
    std::printf("%*.6f", width, static_cast<double>(value));
  else
    std::printf("%*.6E", width, static_cast<double>(value));
}

}  // namespace stdio_io
