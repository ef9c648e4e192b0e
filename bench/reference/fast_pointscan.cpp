// pointscan near the limit: the whole file in memory, std::from_chars to
// read, std::to_chars to write, output collected and written in 64 KiB
// blocks. Reals get the same text as the console shows.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fast_io.h"

using namespace fast_io;

namespace {

// Unlike is_space, this stops at a line end.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// With `any` false only the label is written and x[at] and y[at] are not touched, as the vectors
// are then empty.
void report(const char* text, std::size_t at, bool any, const std::vector<float>& x,
            const std::vector<float>& y) {
  char* p = put_text(out.at(), text);
  if (any) {
    p = put_real(p, x[at], real_field);
    p = put_real(p, y[at], real_field + 1);
  }
  out.advance(end_line(p));
}

// Index of the best element. Comparisons are strict, so the first of equal elements wins; an empty
// vector gives 0, which is no valid index.
template <class Better>
std::size_t locate(const std::vector<float>& v, Better better) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (better(v[i], v[at])) at = i;
  return at;
}

}  // namespace

int main() {
  const std::string data = read_file("ulaz.dat");
  const char* p = data.data();
  const char* const end = p + data.size();

  // Records are taken while the first value is an integer; it is also the x.
  std::vector<float> x;
  std::vector<float> y;
  std::int32_t first = 0;
  while (leading_integer(p, end, first)) {
    while (p < end && is_blank(*p)) ++p;
    // At most one comma separates the two values. The blank skipping after it also crosses line
    // ends, so the second value may stand on a later line.
    if (p < end && *p == ',') ++p;
    while (p < end && is_space(*p)) ++p;
    float second = 0.0f;
    // std::from_chars takes no leading plus sign, so it is stepped over. A missing or unreadable
    // second value ends the program before anything is written.
    auto parsed = std::from_chars(p < end && *p == '+' ? p + 1 : p, end, second);
    if (parsed.ec != std::errc()) return 1;
    // Whatever follows the second value on its line is dropped.
    p = next_record(parsed.ptr, end);
    x.push_back(static_cast<float>(first));
    y.push_back(second);
  }
  const std::size_t n = x.size();

  char* o = put_text(out.at(), "ukupno tacaka ");
  out.advance(end_line(put_integer(o, static_cast<std::int32_t>(n), integer_field)));

  std::vector<float> d(n);
  for (std::size_t i = 0; i < n; ++i) {
    double dx = x[i];
    double dy = y[i];
    // Squares of floats cannot overflow in double; only the root is narrowed. The point (3, 4)
    // gives 5.
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  auto less = [](float a, float b) { return a < b; };
  auto greater = [](float a, float b) { return a > b; };
  report("najlevlja tacka ", locate(x, less), n > 0, x, y);
  report("najdesnja tacka ", locate(x, greater), n > 0, x, y);
  report("najniza tacka ", locate(y, less), n > 0, x, y);
  report("najvisa tacka ", locate(y, greater), n > 0, x, y);
  report("najudaljenija tacka je ", locate(d, greater), n > 0, x, y);
  // Any finite distance is larger than this start value; with no points it is printed as it
  // stands.
  float largest = -FLT_MAX;
  for (float v : d)
    if (v > largest) largest = v;
  o = put_text(out.at(), "Od koordinatnog pocetka je udaljena ");
  out.advance(end_line(put_real(o, largest, real_field)));

  put_real_lines(d.data(), n);
  // Output short of a full block is still in the buffer and goes out only here.
  out.finish();
  return 0;
}
