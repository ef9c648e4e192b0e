// pointscan as a C programmer would write it: fscanf to read, printf to
// write. Reals use %f between 1 and 10^7 and %E otherwise, which gives the
// same field widths and forms with the exact digits of printf.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "stdio_io.h"

using stdio_io::count_records;
using stdio_io::integer_field;
using stdio_io::put_real;
using stdio_io::real_field;

namespace {

// A negative `at` stands for no point: the label and the line end are still written, without
// coordinates.
void put_point(const char* text, int at, const float* x, const float* y) {
  std::printf("%s", text);
  if (at >= 0) {
    put_real(x[at], real_field);
    put_real(y[at], real_field + 1);
  }
  std::printf("\r\n");
}

// Gives the index of the smallest value, or -1 when n is 0. The strict comparison keeps the
// earlier index on a tie, so 3, 1, 1 gives 1.
int first_minimum(const float* v, int n) {
  int at = n > 0 ? 0 : -1;
  for (int i = 1; i < n; ++i)
    if (v[i] < v[at]) at = i;
  return at;
}

int first_maximum(const float* v, int n) {
  int at = n > 0 ? 0 : -1;
  for (int i = 1; i < n; ++i)
    if (v[i] > v[at]) at = i;
  return at;
}

}  // namespace

int main() {
  FILE* in = std::fopen("ulaz.dat", "r");
  if (!in) {
    std::perror("ulaz.dat");
    return 1;
  }
  int n = count_records(in);
  std::printf("ukupno tacaka %*d\r\n", integer_field, n);

  // One element more than n, so that an empty file does not ask for zero bytes, for which calloc
  // may return null and look like a failure.
  float* y = static_cast<float*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(float)));
  float* d = static_cast<float*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(float)));
  float* x = static_cast<float*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(float)));
  if (!x || !y || !d) return 1;
  for (int i = 0; i < n; ++i) {
    // The blanks or comma between the two reals must be there, or y is not read. The rest of the
    // record is dropped without counting towards the 2, and the next %f skips the line end.
    if (std::fscanf(in, "%f%*[ \t,]%f%*[^\n]", &x[i], &y[i]) != 2) {
      std::fprintf(stderr, "bad point %d\n", i + 1);
      return 1;
    }
  }
  std::fclose(in);

  for (int i = 0; i < n; ++i) {
    double dx = x[i];
    double dy = y[i];
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  put_point("najlevlja tacka ", first_minimum(x, n), x, y);
  put_point("najdesnja tacka ", first_maximum(x, n), x, y);
  put_point("najniza tacka ", first_minimum(y, n), x, y);
  put_point("najvisa tacka ", first_maximum(y, n), x, y);
  put_point("najudaljenija tacka je ", first_maximum(d, n), x, y);
  // With no points this start value is what gets printed.
  float largest = -FLT_MAX;
  for (int i = 0; i < n; ++i)
    if (d[i] > largest) largest = d[i];
  std::printf("Od koordinatnog pocetka je udaljena ");
  put_real(largest, real_field);
  std::printf("\r\n");

  for (int i = 0; i < n; ++i) {
    // Four to a line, the first one column narrower; n = 6 ends lines after i = 3 and i = 5.
    put_real(d[i], i % 4 == 0 ? real_field : real_field + 1);
    if (i % 4 == 3 || i == n - 1) std::printf("\r\n");
  }
  if (n == 0) std::printf("\r\n");
  return 0;
}
