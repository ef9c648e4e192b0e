// pointscan written by hand for its benchmark: the file in memory, a
// counting pass and a data pass over it with digits taken eight at a time,
// the console text of the reals built in place, output in 64 KiB blocks.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hand_io.h"

using namespace hand_io;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void report(const char* text, std::size_t at, bool any, const std::vector<float>& x,
            const std::vector<float>& y) {
  char* o = put_text(out.at(), text);
  if (any) {
    o = put_real(o, x[at], real_field);
    o = put_real(o, y[at], real_field + 1);
  }
  out.advance(end_line(o));
}

}  // namespace

int main() {
  const std::string data = read_padded("ulaz.dat");
  const char* const begin = data.data();
  const char* const end = begin + data.size() - 16;

  // The records are counted while the first value of each is a whole number.
  std::size_t n = 0;
  for (const char* p = begin; leading_integer(p, end); p = next_record(p, end)) ++n;
  char* o = put_text(out.at(), "ukupno tacaka ");
  out.advance(end_line(fast_io::put_integer(o, static_cast<std::int32_t>(n), fast_io::integer_field)));

  std::vector<float> y(n);
  std::vector<float> d(n);
  std::vector<float> x(n);
  const char* p = begin;
  for (std::size_t i = 0; i < n; ++i) {
    if (!read_real(p, end, x[i])) return 1;
    while (p < end && is_blank(*p)) ++p;
    if (p < end && *p == ',') ++p;
    if (!read_real(p, end, y[i])) return 1;
    p = next_record(p, end);
  }
  for (std::size_t i = 0; i < n; ++i) {
    double dx = x[i];
    double dy = y[i];
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }

  // The five extremes in one pass; the first position wins a tie.
  std::size_t left = 0, right = 0, low = 0, high = 0, far = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (x[i] < x[left]) left = i;
    if (x[i] > x[right]) right = i;
    if (y[i] < y[low]) low = i;
    if (y[i] > y[high]) high = i;
    if (d[i] > d[far]) far = i;
  }
  report("najlevlja tacka ", left, n > 0, x, y);
  report("najdesnja tacka ", right, n > 0, x, y);
  report("najniza tacka ", low, n > 0, x, y);
  report("najvisa tacka ", high, n > 0, x, y);
  report("najudaljenija tacka je ", far, n > 0, x, y);
  float largest = -FLT_MAX;
  for (float v : d)
    if (v > largest) largest = v;
  o = put_text(out.at(), "Od koordinatnog pocetka je udaljena ");
  out.advance(end_line(put_real(o, largest, real_field)));

  fast_io::put_real_lines(d.data(), n, put_real);
  out.finish();
  return 0;
}
