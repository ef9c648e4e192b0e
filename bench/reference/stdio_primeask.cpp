// primeask as a C programmer would write it: scanf to read, printf to
// write. The prime test is the programs' own.
#include <cstdio>

#include "prime_test.h"
#include "stdio_io.h"

using stdio_io::integer_field;

int main() {
  static int values[1000];
  static int primes[1000];
  int n = 0;
  std::printf("Koliko clanova zelite u nizu?\r\n");
  if (std::scanf("%d%*[^\n]", &n) != 1) return 1;
  if (n > 1000) n = 1000;
  for (int i = 0; i < n; ++i) {
    std::printf("unesite%*d. clan niza\r\n", integer_field, i + 1);
    if (std::scanf("%d%*[^\n]", &values[i]) != 1) return 1;
  }
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (programs::counts_as_prime(values[i])) primes[count++] = values[i];
  std::printf("U zadatom nizu od %*d brojeva ima %*d prostih brojeva.\r\n", integer_field, n, integer_field,
              count);
  std::printf("Niz prostih brojeva je:\r\n");
  for (int k = 0; k < count; ++k) std::printf("%*d\r\n", integer_field, primes[k]);
  return 0;
}
