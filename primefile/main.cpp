// primefile: reads 500 integers from niz.dat, reports how many are prime,
// and writes the primes to prost.dat and to the console.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "listio/statements.h"
#include "prime_test.h"

namespace {

using listio::default_output_unit;

constexpr const char* usage =
    "usage: primefile\n"
    "Reads 500 integers from niz.dat in the current directory, prints how many\n"
    "of them are prime and lists them, and writes the primes to prost.dat, one\n"
    "per line. Also creates nizA.dat when it is missing.\n";

constexpr std::int32_t list_size = 500;

int primefile() {
  std::array<std::int32_t, list_size> values{};
  std::vector<std::int32_t> primes;

  listio::open(10, "niz.dat");
  listio::open(20, "prost.dat");
  listio::open(30, "nizA.dat");
  listio::read(10, 0, std::span(values));
  listio::write(default_output_unit, "niz ima ", list_size, " clanova");
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);
  listio::write(default_output_unit, "U zadatom nizu od ", list_size, " brojeva ima ",
                static_cast<std::int32_t>(primes.size()), " prostih brojeva.");
  listio::write(default_output_unit, "Niz prostih brojeva je:");
  for (std::int32_t prime : primes) {
    listio::write_formatted(20, "('',I4)", prime);
    listio::write(default_output_unit, prime);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, primefile, usage); }
