// pritisak written by hand for its benchmark: the data files in memory,
// digits taken eight at a time, the table of pressures kept, every line
// formatted in full (the height's text too), the output written in large
// blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hand_io.h"

using namespace hand_io;

namespace {

// The leading records whose first value is a whole number.
std::vector<float> read_values(const char* name) {
  const file_data data = read_file(name);
  const char* const end = data.end();
  std::size_t count = 0;
  for (const char* p = data.begin(); leading_integer(p, end); p = next_record(p, end)) ++count;
  std::vector<float> values(count);
  const char* p = data.begin();
  for (float& value : values) {
    read_real(p, end, value);
    p = next_record(p, end);
  }
  return values;
}

}  // namespace

int main() {
  const std::vector<float> ro = read_values("ro.dat");
  const std::vector<float> h = read_values("h.dat");
  const std::size_t nd = ro.size();
  const std::size_t nh = h.size();
  output out;
  char* o = fast_io::put_integer(out.start(), static_cast<std::int32_t>(nd), fast_io::integer_field);
  o = out.advance(
      end_line(fast_io::put_integer(o, static_cast<std::int32_t>(nh), fast_io::integer_field + 1)));

  const float g = 9.81f;
  const auto p = std::make_unique_for_overwrite<float[]>(nd * nh);
  for (std::size_t j = 0; j < nh; ++j)
    for (std::size_t i = 0; i < nd; ++i)
      p[i + j * nd] = static_cast<float>(static_cast<double>(ro[i]) * h[j] * static_cast<double>(g));

  for (std::size_t i = 0; i < nd; ++i) {
    o = put_text(put_real(put_text(o, "za gustinu ro="), ro[i], real_field), "kg/m3");
    o = out.advance(end_line(end_line(o)));
    for (std::size_t j = 0; j < nh; ++j) {
      o = put_text(put_real(put_text(o, "pritisak na visini h="), h[j], real_field), "m iznosi ");
      o = out.advance(end_line(put_text(put_real(o, p[i + j * nd], real_field), "Pa")));
    }
  }
  out.finish(put_real_lines(out, o, p.get(), nd * nh));
  return 0;
}
