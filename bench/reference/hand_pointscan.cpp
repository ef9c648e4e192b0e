// pointscan written by hand for its benchmark: the file in memory, a
// counting pass and a data pass over it with line ends searched a word at a
// time and digits taken eight at a time, the console text of the reals built
// in place, the output written in large blocks.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "hand_io.h"

using namespace hand_io;

namespace {

template <std::size_t N>
char* report(output& out, char* o, const char (&text)[N], std::size_t at, bool any, const float* x,
             const float* y) {
  o = put_text(o, text);
  if (any) {
    o = put_real(o, x[at], real_field);
    o = put_real(o, y[at], real_field + 1);
  }
  return out.advance(end_line(o));
}

}  // namespace

int main() {
  const file_data data = read_file("ulaz.dat");
  const char* const end = data.end();

  // The records are counted while the first value of each is a whole number.
  std::size_t n = 0;
  for (const char* p = data.begin(); leading_integer(p, end); p = next_record(p, end)) ++n;
  output out;
  char* o = put_text(out.start(), "ukupno tacaka ");
  o = out.advance(end_line(fast_io::put_integer(o, static_cast<std::int32_t>(n), fast_io::integer_field)));

  const auto x = std::make_unique_for_overwrite<float[]>(n);
  const auto y = std::make_unique_for_overwrite<float[]>(n);
  const auto d = std::make_unique_for_overwrite<float[]>(n);
  const char* p = data.begin();
  for (std::size_t i = 0; i < n; ++i) {
    if (!read_real(p, end, x[i])) return 1;
    while (is_blank(*p)) ++p;  // the slack's zero byte stops it
    p += *p == ',';
    if (!read_real(p, end, y[i])) return 1;
    p = next_record(p, end);
  }

  // The distances, the five extremes and the largest distance in one pass;
  // the first position wins a tie.
  std::size_t left = 0, right = 0, low = 0, high = 0, far = 0;
  float largest = -FLT_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = x[i];
    const double dy = y[i];
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (x[i] < x[left]) left = i;
    if (x[i] > x[right]) right = i;
    if (y[i] < y[low]) low = i;
    if (y[i] > y[high]) high = i;
    if (d[i] > d[far]) far = i;
    if (d[i] > largest) largest = d[i];
  }
  o = report(out, o, "najlevlja tacka ", left, n > 0, x.get(), y.get());
  o = report(out, o, "najdesnja tacka ", right, n > 0, x.get(), y.get());
  o = report(out, o, "najniza tacka ", low, n > 0, x.get(), y.get());
  o = report(out, o, "najvisa tacka ", high, n > 0, x.get(), y.get());
  o = report(out, o, "najudaljenija tacka je ", far, n > 0, x.get(), y.get());
  o = put_text(o, "Od koordinatnog pocetka je udaljena ");
  o = out.advance(end_line(put_real(o, largest, real_field)));

  out.finish(put_real_lines(out, o, d.get(), n));
  return 0;
}
