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

// One read statement fills a fixed array from unit 10, counts_as_prime filters it into a growing
// list, and that list goes out twice, record by record, to unit 20 and the console. The units must
// be opened before the read and the writes that use them. Since the read is complete before any
// output, an input that is too short ends the run with nothing printed.
constexpr listio::program_info program{
    "primefile",
    "usage: primefile\n"
    "   or: primefile --help | --version\n"
    "Reads 500 integers from niz.dat, prints how many of them are prime and\n"
    "lists them, and writes the primes to prost.dat. A value of 2 or less\n"
    "counts as prime: no integer from 2 to v - 1 divides it.\n"
    "\n"
    "Files, in the current directory:\n"
    "  niz.dat    500 integers, separated by blanks, tabs, commas or line ends\n"
    "  prost.dat  written when a prime is found: one prime per line, right-\n"
    "             aligned in four columns (**** when it does not fit)\n"
    "  nizA.dat   created when missing, never written\n"
    "A missing file is created empty. An empty niz.dat, or one with fewer than\n"
    "500 values, ends the run with the report F6501 (end of file).\n"};

// Sizes the array, and through its span the number of values read, and is also the count printed
// in both messages, so they cannot disagree.
constexpr std::int32_t list_size = 500;

int primefile() {
  std::array<std::int32_t, list_size> values{};
  std::vector<std::int32_t> primes;

  listio::open(10, "niz.dat");
  listio::open(20, "prost.dat");
  listio::open(30, "nizA.dat");
  listio::read(10, listio::catch_none, std::span(values));
  listio::write(default_output_unit, "niz ima ", list_size, " clanova");
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);
  // The cast is needed because write accepts a 4-byte integer but not a size_t.
  listio::write(default_output_unit, "U zadatom nizu od ", list_size, " brojeva ima ",
                static_cast<std::int32_t>(primes.size()), " prostih brojeva.");
  listio::write(default_output_unit, "Niz prostih brojeva je:");
  for (std::int32_t prime : primes) {
    // Negative values count as prime and their sign takes a column: -123 fills the four columns,
    // while -1234 needs five and comes out as asterisks.
    listio::write_formatted(20, "('',I4)", prime);
    listio::write(default_output_unit, prime);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, primefile, program); }
