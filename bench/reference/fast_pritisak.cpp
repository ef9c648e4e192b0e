// pritisak near the limit: the data files in memory, std::from_chars to
// read, std::to_chars to write, output collected and written in 64 KiB
// blocks. The text before each pressure depends only on the height, so it
// is built once per height.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fast_io.h"

using namespace fast_io;

namespace {

// The leading records whose first value is an integer.
std::vector<float> read_values(const char* name) {
  const std::string data = read_file(name);
  const char* p = data.data();
  const char* const end = p + data.size();
  std::vector<float> values;
  std::int32_t value = 0;
  while (leading_integer(p, end, value)) {
    p = next_record(p, end);
    values.push_back(static_cast<float>(value));
  }
  return values;
}

}  // namespace

int main() {
  const std::vector<float> ro = read_values("ro.dat");
  const std::vector<float> h = read_values("h.dat");
  const std::size_t nd = ro.size();
  const std::size_t nh = h.size();
  char* o = put_integer(out.at(), static_cast<std::int32_t>(nd), integer_field);
  out.advance(end_line(put_integer(o, static_cast<std::int32_t>(nh), integer_field + 1)));

  const float g = 9.81f;
  std::vector<float> p(nd * nh);
  for (std::size_t i = 0; i < nd; ++i)
    for (std::size_t j = 0; j < nh; ++j)
      p[i + j * nd] = static_cast<float>(static_cast<double>(ro[i]) * h[j] * static_cast<double>(g));

  // "pritisak na visini h=", the height in its field, "m iznosi ".
  constexpr std::size_t prefix_length = 21 + real_field + 9;
  std::vector<char> prefixes(nh * prefix_length);
  for (std::size_t j = 0; j < nh; ++j) {
    char* q = put_text(prefixes.data() + j * prefix_length, "pritisak na visini h=");
    put_text(put_real(q, h[j], real_field), "m iznosi ");
  }

  for (std::size_t i = 0; i < nd; ++i) {
    o = put_text(out.at(), "za gustinu ro=");
    o = put_text(put_real(o, ro[i], real_field), "kg/m3");
    out.advance(end_line(end_line(o)));
    for (std::size_t j = 0; j < nh; ++j) {
      o = out.at();
      std::memcpy(o, prefixes.data() + j * prefix_length, prefix_length);
      o = put_real(o + prefix_length, p[i + j * nd], real_field);
      *o++ = 'P';
      *o++ = 'a';
      out.advance(end_line(o));
    }
  }
  put_real_lines(p.data(), nd * nh);
  out.finish();
  return 0;
}
