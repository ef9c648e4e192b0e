// pritisak as a C programmer would write it: fscanf to read, printf to
// write (%f between 1 and 10^7, %E otherwise).
#include <cstdio>
#include <cstdlib>

#include "stdio_io.h"

using stdio_io::count_records;
using stdio_io::integer_field;
using stdio_io::put_real;
using stdio_io::real_field;

namespace {

// Takes the first real of each of n records from the stream's current position, and ends the
// program if one does not read. The caller owns the array.
float* read_values(FILE* in, int n) {
  float* v = static_cast<float*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(float)));
  if (!v) std::exit(1);
  for (int i = 0; i < n; ++i)
    if (std::fscanf(in, "%f%*[^\n]", &v[i]) != 1) std::exit(1);
  return v;
}

}  // namespace

int main() {
  FILE* ro_file = std::fopen("ro.dat", "r");
  FILE* h_file = std::fopen("h.dat", "r");
  if (!ro_file || !h_file) {
    std::perror("ro.dat/h.dat");
    return 1;
  }
  // Counting leaves each stream rewound, so read_values starts again at the first record.
  int nd = count_records(ro_file);
  int nh = count_records(h_file);
  std::printf("%*d%*d\r\n", integer_field, nd, integer_field + 1, nh);
  float* ro = read_values(ro_file, nd);
  float* h = read_values(h_file, nh);
  float* p = static_cast<float*>(std::calloc(static_cast<std::size_t>(nd) * nh + 1, sizeof(float)));
  if (!p) return 1;

  const float g = 9.81f;
  // The density index runs fastest in p: with nd = 3, i = 1 and j = 2 land at 7. The product is
  // formed in double and narrowed to float once.
  for (int i = 0; i < nd; ++i)
    for (int j = 0; j < nh; ++j)
      p[i + static_cast<std::size_t>(j) * nd] =
          static_cast<float>(static_cast<double>(ro[i]) * h[j] * static_cast<double>(g));

  for (int i = 0; i < nd; ++i) {
    std::printf("za gustinu ro=");
    put_real(ro[i], real_field);
    std::printf("kg/m3\r\n\r\n");
    for (int j = 0; j < nh; ++j) {
      std::printf("pritisak na visini h=");
      put_real(h[j], real_field);
      std::printf("m iznosi ");
      put_real(p[i + static_cast<std::size_t>(j) * nd], real_field);
      std::printf("Pa\r\n");
    }
  }
  std::size_t total = static_cast<std::size_t>(nd) * nh;
  // Storage order, so all densities for the first height come first, unlike the lines above. A
  // total of 6 gives rows of four and two.
  for (std::size_t k = 0; k < total; ++k) {
    put_real(p[k], k % 4 == 0 ? real_field : real_field + 1);
    if (k % 4 == 3 || k == total - 1) std::printf("\r\n");
  }
  // The loop wrote nothing, so an empty table still gets its line end.
  if (total == 0) std::printf("\r\n");
  return 0;
}
