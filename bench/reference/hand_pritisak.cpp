// pritisak written by hand for its benchmark: the data files in memory,
// digits taken eight at a time, the table of pressures kept, every line
// formatted in full (the height's text too), output in 64 KiB blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hand_io.h"

using namespace hand_io;

namespace {

// The leading records whose first value is a whole number.
std::vector<float> read_values(const char* name) {
  const std::string data = read_padded(name);
  const char* const end = data.data() + data.size() - 16;
  std::vector<float> values;
  for (const char* p = data.data(); leading_integer(p, end); p = next_record(p, end)) ++values.emplace_back();
  const char* p = data.data();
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
  char* o = fast_io::put_integer(out.at(), static_cast<std::int32_t>(nd), fast_io::integer_field);
  out.advance(end_line(fast_io::put_integer(o, static_cast<std::int32_t>(nh), fast_io::integer_field + 1)));

  const float g = 9.81f;
  std::vector<float> p(nd * nh);
  for (std::size_t j = 0; j < nh; ++j)
    for (std::size_t i = 0; i < nd; ++i)
      p[i + j * nd] = static_cast<float>(static_cast<double>(ro[i]) * h[j] * static_cast<double>(g));

  for (std::size_t i = 0; i < nd; ++i) {
    o = put_text(out.at(), "za gustinu ro=");
    o = put_text(put_real(o, ro[i], real_field), "kg/m3");
    out.advance(end_line(end_line(o)));
    for (std::size_t j = 0; j < nh; ++j) {
      o = put_text(out.at(), "pritisak na visini h=");
      o = put_text(put_real(o, h[j], real_field), "m iznosi ");
      o = put_text(put_real(o, p[i + j * nd], real_field), "Pa");
      out.advance(end_line(o));
    }
  }
  fast_io::put_real_lines(p.data(), nd * nh, put_real);
  out.finish();
  return 0;
}
