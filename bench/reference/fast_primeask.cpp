// primeask near the limit: all of standard input in memory, std::from_chars
// to read, std::to_chars to write, output in 64 KiB blocks. The prime test
// is the programs' own.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fast_io.h"
#include "prime_test.h"

using namespace fast_io;

namespace {

// The first value of the next record that holds one; the rest of that
// record is dropped, as one read statement per value does.
std::int32_t next_value(const char*& p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  std::int32_t value = 0;
  auto [after, error] = std::from_chars(p < end && *p == '+' ? p + 1 : p, end, value);
  if (error != std::errc()) std::exit(1);
  p = next_record(after, end);
  return value;
}

}  // namespace

int main() {
  const std::string data = read_all(0);
  const char* p = data.data();
  const char* const end = p + data.size();

  out.advance(end_line(put_text(out.at(), "Koliko clanova zelite u nizu?")));
  std::int32_t n = next_value(p, end);
  std::vector<std::int32_t> values;
  for (std::int32_t i = 1; i <= n; ++i) {
    out.advance(
        end_line(put_text(put_integer(put_text(out.at(), "unesite"), i, integer_field), ". clan niza")));
    values.push_back(next_value(p, end));
  }
  std::vector<std::int32_t> primes;
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);
  char* o = put_integer(put_text(out.at(), "U zadatom nizu od "), n, integer_field);
  o = put_integer(put_text(o, " brojeva ima "), static_cast<std::int32_t>(primes.size()), integer_field);
  out.advance(end_line(put_text(o, " prostih brojeva.")));
  out.advance(end_line(put_text(out.at(), "Niz prostih brojeva je:")));
  for (std::int32_t prime : primes) out.advance(end_line(put_integer(out.at(), prime, integer_field)));
  out.finish();
  return 0;
}
