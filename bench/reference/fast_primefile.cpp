// primefile near the limit: the data file in memory, std::from_chars to
// read, std::to_chars to write; the console text goes out in 64 KiB
// blocks and prost.dat in one write. The prime test is the programs' own.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fast_io.h"
#include "prime_test.h"

using namespace fast_io;

int main() {
  // The count is fixed: with fewer than 500 readable values the program returns 1 before it opens
  // an output file or prints.
  constexpr int size = 500;
  const std::string data = read_file("niz.dat");
  const char* p = data.data();
  const char* const end = p + data.size();
  std::int32_t values[size];
  // Any run of blanks, line ends and commas separates values, so line structure does not matter
  // and empty places between commas are skipped.
  for (std::int32_t& value : values) {
    while (p < end && (is_space(*p) || *p == ',')) ++p;
    auto [after, error] = std::from_chars(p < end && *p == '+' ? p + 1 : p, end, value);
    if (error != std::errc()) return 1;
    p = after;
  }
  // Creates nizA.dat when it is absent and writes nothing to it; without O_TRUNC an existing file
  // keeps its contents.
  int unused = ::open("nizA.dat", O_WRONLY | O_CREAT, 0666);
  if (unused >= 0) ::close(unused);

  std::vector<std::int32_t> primes;
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);

  char* o = put_text(out.at(), "niz ima ");
  out.advance(end_line(put_text(put_integer(o, size, integer_field), " clanova")));
  o = put_integer(put_text(out.at(), "U zadatom nizu od "), size, integer_field);
  o = put_integer(put_text(o, " brojeva ima "), static_cast<std::int32_t>(primes.size()), integer_field);
  out.advance(end_line(put_text(o, " prostih brojeva.")));
  out.advance(end_line(put_text(out.at(), "Niz prostih brojeva je:")));

  std::string records;
  // Each record is six bytes: four columns, then CR and LF.
  records.reserve(primes.size() * 6);
  for (std::int32_t prime : primes) {
    char field[8];
    // Four columns hold -999 to 9999. Other values must not reach put_integer, whose padding
    // length would turn negative: 10007 becomes four asterisks here, while the console line below
    // still shows it in full.
    if (prime > 9999 || prime < -999)
      std::memcpy(field, "****", 4);
    else
      put_integer(field, prime, 4);
    records.append(field, 4).append("\r\n");
    out.advance(end_line(put_integer(out.at(), prime, integer_field)));
  }
  // With no primes, prost.dat is neither created nor emptied.
  if (!primes.empty()) {
    int file = ::open("prost.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0 || ::write(file, records.data(), records.size()) != static_cast<ssize_t>(records.size()))
      return 1;
    ::close(file);
  }
  out.finish();
  return 0;
}
