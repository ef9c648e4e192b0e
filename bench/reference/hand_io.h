// What the hand-written references (hand_*) share, beside fast_io.h's file
// reading and 64 KiB output: data padded so that digits can be taken eight
// at a time, a real read by one exact division or multiplication of
// doubles, and the console text of the reals that are whole-number products
// in a double or an integer, with to_chars for the rest.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fast_io.h"

namespace hand_io {

using fast_io::ends_value;
using fast_io::is_space;
using fast_io::out;
using fast_io::real_field;
using fast_io::real_fraction_digits;
using fast_io::real_significant_digits;
using listio::detail::real_digit_scale;

// The data file with 16 bytes of slack past its end, so that eight bytes
// can be loaded at any position inside it; empty when it cannot be opened.
inline std::string read_padded(const char* name) {
  std::string data = fast_io::read_file(name);
  data.append(16, '\0');
  return data;
}

// Eight bytes, the first in the lowest place, whatever the byte order.
inline std::uint64_t load8(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xff) << (8 * (7 - i));
    word = swapped;
  }
  return word;
}

constexpr std::uint64_t ones = 0x0101010101010101;

// The start of the record after the one `p` is in (`end` after the last),
// the line end searched for eight bytes at a time.
inline const char* next_record(const char* p, const char* end) {
  for (; p < end; p += 8) {
    const std::uint64_t word = load8(p) ^ (ones * '\n');  // a line end's byte becomes 0
    const std::uint64_t zeros = (word - ones) & ~word & (ones * 0x80);
    if (zeros != 0) {
      const char* line_end = p + std::countr_zero(zeros) / 8;
      return line_end < end ? line_end + 1 : end;
    }
  }
  return end;
}

struct digit_run {
  std::uint32_t value;
  int length;  // 0..8
};

// The decimal digits at the start of eight bytes: how many, and their value.
inline digit_run digits_at(const char* p) {
  const std::uint64_t values = load8(p) ^ (ones * '0');  // a digit's byte becomes 0..9
  // The top bit of each byte that is not 0..9 (no carry crosses a byte).
  const std::uint64_t others = (((values & (ones * 0x7f)) + ones * 0x76) | values) & (ones * 0x80);
  const int length = std::countr_zero(others) / 8;
  if (length == 0) return {0, 0};
  std::uint64_t word = values << (8 * (8 - length));  // leading zeros fill the low places
  word = (word * (10 * 256 + 1)) >> 8;
  word = ((word & 0x00ff00ff00ff00ff) * (100 * 65536 + 1)) >> 16;
  word = ((word & 0x0000ffff0000ffff) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  return {static_cast<std::uint32_t>(word), length};
}

inline constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::uint64_t integer_powers[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};

// The whole number that starts the next record holding anything, followed
// by a blank, comma, slash or the end of the data; `p` is left after it.
inline bool leading_integer(const char*& p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  if (p == end) return false;
  const char* s = p + (*p == '-' || *p == '+');
  const digit_run run = digits_at(s);
  if (run.length == 0 || run.length == 8) {
    std::int32_t ignored = 0;
    return fast_io::leading_integer(p, end, ignored);
  }
  s += run.length;
  if (s < end && !ends_value(*s)) return false;
  p = s;
  return true;
}

// The real at `p` (after blanks), nearest to its text: the decimal digits
// as an integer, divided or multiplied by an exact power of ten when both
// are exact doubles; from_chars otherwise. `p` is left after it.
inline bool read_real(const char*& p, const char* end, float& value) {
  while (p < end && is_space(*p)) ++p;
  const bool negative = *p == '-';
  const char* s = p + (*p == '-' || *p == '+');
  const char* const first = s;
  int power = 0;
  digit_run run = digits_at(s);
  bool short_runs = run.length < 8;  // a run of eight may go on
  std::uint64_t digits = run.value;
  int count = run.length;
  s += run.length;
  if (*s == '.') {
    run = digits_at(++s);
    short_runs = short_runs && run.length < 8;
    digits = digits * integer_powers[run.length] + run.value;
    count += run.length;
    power = -run.length;
    s += run.length;
  }
  if (*s == 'e' || *s == 'E') {
    const bool down = s[1] == '-';
    const char* e = s + 1 + (s[1] == '-' || s[1] == '+');
    run = digits_at(e);
    short_runs = short_runs && run.length > 0 && run.length < 4;
    power += down ? -static_cast<int>(run.value) : static_cast<int>(run.value);
    s = e + run.length;
  }
  // Below 16 digits the integer is an exact double.
  const bool quick = short_runs && count > 0 && count < 16 && power >= -22 && power <= 22;
  double magnitude = 0.0;
  if (quick) {
    const auto mantissa = static_cast<double>(digits);
    magnitude = power < 0 ? mantissa / exact_powers[-power] : mantissa * exact_powers[power];
  } else {
    auto [after, error] = std::from_chars(first, end, magnitude);
    if (error != std::errc()) return false;
    s = after;
  }
  if (s < end && !ends_value(*s)) return false;
  value = static_cast<float>(negative ? -magnitude : magnitude);
  p = s;
  return true;
}

inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// put_seven's pairs, and put_real's point and places, are laid out for the
// library's seven significant digits.
static_assert(real_significant_digits == 7, "hand_io writes seven significant digits");

// The seven digits of `digits` (below 10^7) at `text`.
inline void put_seven(char* text, std::uint32_t digits) {
  const std::uint32_t rest = digits % 1000000;
  text[0] = static_cast<char>('0' + digits / 1000000);
  std::memcpy(text + 1, digit_pairs + 2 * (rest / 10000), 2);
  std::memcpy(text + 3, digit_pairs + 2 * (rest / 100 % 100), 2);
  std::memcpy(text + 5, digit_pairs + 2 * (rest % 100), 2);
}

// A real's console text right-aligned in its field, `width` columns. The
// fixed form of 1 <= |v| < 10^7 comes from v x 10^(7 - E), E the count of
// its whole digits: exact in a double, rounded half up by adding 0.5 and
// truncating. Above 10^7 up to 2^32 a real is a whole number, rounded half
// up in integers for the exponent form. Every other real goes to fast_io.
inline char* put_real(char* p, float value, int width) {
  const float magnitude = std::fabs(value);
  char text[24];
  char* t = text;
  if (value < 0.0f) *t++ = '-';
  if (magnitude >= 1.0f && magnitude < static_cast<float>(real_digit_scale)) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    // 2^(bits-1) <= whole < 2^bits: the whole digits are the digits of 2^(bits-1), or one more.
    static constexpr int digits_of_power[] = {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4,
                                              4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 7};
    const int bits = std::bit_width(whole);
    int exponent = digits_of_power[bits];
    exponent += whole >= integer_powers[exponent];
    auto digits = static_cast<std::uint32_t>(
        static_cast<double>(magnitude) * exact_powers[real_significant_digits - exponent] + 0.5);
    if (digits == real_digit_scale) {
      digits = real_digit_scale / 10;
      ++exponent;
    }
    char all[16];
    put_seven(all, digits);
    std::memset(all + 7, '0', 8);
    std::memcpy(t, all, 8);
    t[exponent] = '.';
    std::memcpy(t + exponent + 1, all + exponent, 8);
    t += exponent + 1 + real_fraction_digits;
  } else if (magnitude >= static_cast<float>(real_digit_scale) && magnitude < 4294967296.0f) {
    const auto whole = static_cast<std::uint64_t>(magnitude);
    int count = 8 + (whole >= integer_powers[8]) + (whole >= integer_powers[9]);
    const std::uint64_t unit = integer_powers[count - real_significant_digits];
    auto digits = static_cast<std::uint32_t>((whole + unit / 2) / unit);
    if (digits == real_digit_scale) {
      digits = real_digit_scale / 10;
      ++count;
    }
    char all[8];
    put_seven(all, digits);
    t[0] = all[0];
    t[1] = '.';
    std::memcpy(t + 2, all + 1, 6);
    std::memcpy(t + 8, "E+", 2);
    std::memcpy(t + 10, digit_pairs + 2 * (count - 1), 2);
    t += 12;
  } else {
    return fast_io::put_real(p, value, width);
  }
  const auto length = static_cast<int>(t - text);
  std::memset(p, ' ', 16);
  std::memcpy(p + width - length, text, 16);
  return p + width;
}

inline char* put_text(char* p, const char* text) { return fast_io::put_text(p, text); }
inline char* end_line(char* p) { return fast_io::end_line(p); }

}  // namespace hand_io
