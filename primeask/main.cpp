// primeask: asks how many integers follow, reads them one per line, and
// reports how many and which of them are prime.
#include <cstdint>
#include <vector>

#include "listio/statements.h"
#include "prime_test.h"

namespace {

using listio::default_input_unit;
using listio::default_output_unit;

// Control passes from main to listio::run, which receives the body together with this description
// and whose result becomes the exit status. The body gathers the answers first and only then
// filters them with counts_as_prime into a second list, so the number of primes is known before
// the first one is printed. Primes keep the order and the repetitions of the input.
constexpr listio::program_info program{
    "primeask",
    "usage: primeask\n"
    "   or: primeask --help | --version\n"
    "Asks on the console how many integers follow, then asks for each of them,\n"
    "one per line, and prints how many of them are prime and lists those. A\n"
    "value of 2 or less counts as prime: no integer from 2 to v - 1 divides it.\n"
    "\n"
    "Uses no data files: it reads and writes no file.\n"
    "An answer that is not an integer, or the end of the input (Ctrl-D at the\n"
    "start of a line, or a line ending in Ctrl-Z, typed as Ctrl-V Ctrl-Z),\n"
    "ends the run with a report.\n"};

int primeask() {
  std::int32_t count = 0;
  std::vector<std::int32_t> values;  // grows with the values actually read
  std::vector<std::int32_t> primes;

  listio::write(default_output_unit, "Koliko clanova zelite u nizu?");
  listio::read(default_input_unit, listio::catch_none, count);
  // A count of zero or less skips the loop, and the report then gives 0 primes and a heading with
  // nothing under it.
  for (std::int32_t i = 1; i <= count; ++i) {
    listio::write(default_output_unit, "unesite", i, ". clan niza");
    // emplace_back returns a reference to the new element and read stores into it. Growing the
    // vector later may move the elements, so that reference must not be kept.
    listio::read(default_input_unit, listio::catch_none, values.emplace_back(0));
  }
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);
  listio::write(default_output_unit, "U zadatom nizu od ", count, " brojeva ima ",
                static_cast<std::int32_t>(primes.size()), " prostih brojeva.");
  listio::write(default_output_unit, "Niz prostih brojeva je:");
  for (std::int32_t prime : primes) listio::write(default_output_unit, prime);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, primeask, program); }
