// primefile as a C programmer would write it: fscanf to read, fprintf and
// printf to write. The prime test is the programs' own, so that the
// comparison is one of input and output.
#include <cstdio>

#include "prime_test.h"
#include "stdio_io.h"

using stdio_io::integer_field;

int main() {
  const int size = 500;
  static int values[size];
  static int primes[size];
  FILE* in = std::fopen("niz.dat", "r");
  if (!in) {
    std::perror("niz.dat");
    return 1;
  }
  for (int i = 0; i < size; ++i)
    if (std::fscanf(in, "%d", &values[i]) != 1) return 1;
  std::fclose(in);
  if (FILE* unused = std::fopen("nizA.dat", "a")) std::fclose(unused);

  std::printf("niz ima %*d clanova\r\n", integer_field, size);
  int count = 0;
  for (int i = 0; i < size; ++i)
    if (programs::counts_as_prime(values[i])) primes[count++] = values[i];
  std::printf("U zadatom nizu od %*d brojeva ima %*d prostih brojeva.\r\n", integer_field, size,
              integer_field, count);
  std::printf("Niz prostih brojeva je:\r\n");

  FILE* out = count > 0 ? std::fopen("prost.dat", "wb") : nullptr;
  for (int k = 0; k < count; ++k) {
    if (primes[k] > 9999 || primes[k] < -999)
      std::fprintf(out, "****\r\n");
    else
      std::fprintf(out, "%4d\r\n", primes[k]);
    std::printf("%*d\r\n", integer_field, primes[k]);
  }
  if (out) std::fclose(out);
  return 0;
}
