// What the hand-written references (hand_*) share: a data file read whole
// into memory with slack past its end, so that words can be loaded at any
// position inside it; line ends searched sixteen bytes at a time (SSE2) or
// eight (any other machine); digits taken eight at a time; a real read by one
// exact division or multiplication of doubles; the console text of the reals
// built in two words; the output written in large blocks. What
// these cannot take goes to fast_io.h's general code.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fast_io.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define HAND_IO_SSE2 1
#endif

namespace hand_io {

using fast_io::real_field;
using fast_io::real_fraction_digits;
using fast_io::real_significant_digits;
using listio::detail::real_digit_scale;

// The word loads below reach this far past the position they start at.
inline constexpr std::size_t slack = 16;

// Bytes read from a file, `slack` zero bytes after them.
struct file_data {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  const char* begin() const { return bytes.get(); }
  const char* end() const { return bytes.get() + size; }
};

// The whole file, in one read when fstat gives its size; empty when it
// cannot be opened. The buffer is not cleared first: the read fills it.
inline file_data read_file(const char* name) {
  file_data data;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) {
    data.bytes = std::make_unique<char[]>(slack);
    return data;
  }
  struct stat status {};
  // One byte more than the size, so that the end is seen without growing.
  std::size_t capacity = ::fstat(fd, &status) == 0 && status.st_size > 0
                             ? static_cast<std::size_t>(status.st_size) + 1
                             : std::size_t{65536};
  data.bytes = std::make_unique_for_overwrite<char[]>(capacity + slack);
  for (;;) {
    if (data.size == capacity) {
      auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity + slack);
      std::memcpy(larger.get(), data.bytes.get(), data.size);
      data.bytes = std::move(larger);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, data.bytes.get() + data.size, capacity - data.size);
    if (n <= 0) break;
    data.size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::memset(data.bytes.get() + data.size, 0, slack);
  return data;
}

// Standard output in writes of a little over 1 MiB: large enough that the
// system calls cost next to nothing, small enough to stay in the cache
// (collected whole, the output of pritisak would cost more in page faults
// than in the writes). A line is at most `line_room` bytes, and a field or
// text may be stored with words reaching `slack` bytes past its end.
class output {
 public:
  static constexpr std::size_t block = std::size_t{1} << 20;
  static constexpr std::size_t line_room = 4096;
  char* start() const { return buffer_.get(); }
  // Takes the bytes up to `end`, written out once they fill a block;
  // returns where the next line goes.
  char* advance(char* end) { return end < full_ ? end : write_out(end); }
  void finish(char* end) { write_out(end); }

 private:
  char* write_out(char* end) {
    const char* bytes = buffer_.get();
    while (bytes < end) {
      const ssize_t n = ::write(1, bytes, static_cast<std::size_t>(end - bytes));
      if (n <= 0) std::exit(1);
      bytes += n;
    }
    return buffer_.get();
  }
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(block + line_room + slack);
  char* full_ = buffer_.get() + block;
};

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

// Stores the eight bytes of `word` at `p`, the lowest first.
inline void store8(char* p, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xff) << (8 * (7 - i));
    word = swapped;
  }
  std::memcpy(p, &word, 8);
}

inline constexpr std::uint64_t ones = 0x0101010101010101;

// The classes of the bytes, one table lookup each: a blank or line end
// (skipped before a value), and what may follow a value.
enum : unsigned char { space_class = 1, value_end_class = 2 };
inline constexpr auto byte_classes = [] {
  struct table {
    unsigned char of[256] = {};
  } t;
  for (const unsigned char c : {' ', '\t', '\r', '\n'}) t.of[c] = space_class | value_end_class;
  for (const unsigned char c : {',', '/'}) t.of[c] = value_end_class;
  return t;
}();
inline bool is_space(char c) { return (byte_classes.of[static_cast<unsigned char>(c)] & space_class) != 0; }
inline bool ends_value(char c) {
  return (byte_classes.of[static_cast<unsigned char>(c)] & value_end_class) != 0;
}
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The start of the record after the one `p` is in (`end` after the last).
inline const char* next_record(const char* p, const char* end) {
#if defined(HAND_IO_SSE2)
  const __m128i line_ends = _mm_set1_epi8('\n');
  for (; p < end; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_ends)));
    if (found != 0) {
      const char* line_end = p + std::countr_zero(found);
      return line_end < end ? line_end + 1 : end;
    }
  }
#else
  for (; p < end; p += 8) {
    const std::uint64_t word = load8(p) ^ (ones * '\n');  // a line end's byte becomes 0
    const std::uint64_t zeros = (word - ones) & ~word & (ones * 0x80);
    if (zeros != 0) {
      const char* line_end = p + std::countr_zero(zeros) / 8;
      return line_end < end ? line_end + 1 : end;
    }
  }
#endif
  return end;
}

// The top bit of each of the eight bytes of `values` (bytes minus '0') that
// is not a digit; no carry crosses a byte.
inline std::uint64_t non_digits(std::uint64_t values) {
  return (((values & (ones * 0x7f)) + ones * 0x76) | values) & (ones * 0x80);
}

// How many decimal digits start the eight bytes at `p` (8: maybe more).
inline int digit_count(const char* p) { return std::countr_zero(non_digits(load8(p) ^ (ones * '0'))) / 8; }

struct digit_run {
  std::uint32_t value;
  int length;  // 0..8
};

// The decimal digits at the start of eight bytes: how many, and their value.
inline digit_run digits_at(const char* p) {
  const std::uint64_t values = load8(p) ^ (ones * '0');  // a digit's byte becomes 0..9
  const int length = std::countr_zero(non_digits(values)) / 8;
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

// Whether the next record holding anything starts with a whole number
// followed by a blank, comma, slash or the end of the data; `p` is left
// after it. Up to seven digits always fit; longer ones go to fast_io.
inline bool leading_integer(const char*& p, const char* end) {
  while (is_space(*p)) ++p;  // the slack's zero byte stops it
  if (p >= end) return false;
  const char* s = p + (*p == '-' || *p == '+');
  const int length = digit_count(s);
  if (length == 0) return false;
  if (length == 8) {
    std::int32_t ignored = 0;
    return fast_io::leading_integer(p, end, ignored);
  }
  s += length;
  if (s < end && !ends_value(*s)) return false;
  p = s;
  return true;
}

// The real at `p` (after blanks), nearest to its text: the decimal digits
// as an integer, divided or multiplied by an exact power of ten when both
// are exact doubles; from_chars otherwise. `p` is left after it.
inline bool read_real(const char*& p, const char* end, float& value) {
  while (is_space(*p)) ++p;  // the slack's zero byte stops it
  const bool negative = *p == '-';
  const char* s = p + (negative || *p == '+');
  const char* const first = s;
  digit_run run = digits_at(s);
  // A run of eight digits may go on; with shorter runs the integer has at
  // most 14 digits, an exact double.
  bool general = run.length == 8;
  std::uint64_t digits = run.value;
  int count = run.length;
  int power = 0;
  s += run.length;
  if (*s == '.') {
    run = digits_at(++s);
    general |= run.length == 8;
    digits = digits * integer_powers[run.length] + run.value;
    count += run.length;
    power = -run.length;
    s += run.length;
  }
  if ((*s | 0x20) == 'e') {
    const bool down = s[1] == '-';
    const char* e = s + 1 + (down || s[1] == '+');
    run = digits_at(e);
    power += down ? -static_cast<int>(run.value) : static_cast<int>(run.value);
    general |= run.length == 0 || run.length > 3 || power + 22U > 44U;
    s = e + run.length;
  }
  double real = 0.0;
  if (!general && count > 0) {
    const auto mantissa = static_cast<double>(digits);
    real = power < 0 ? mantissa / exact_powers[-power] : mantissa * exact_powers[power];
  } else {
    auto [after, error] = std::from_chars(first, end, real);
    if (error != std::errc()) return false;
    s = after;
  }
  if (s < end && !ends_value(*s)) return false;
  value = static_cast<float>(negative ? -real : real);
  p = s;
  return true;
}

// The text's digits, the point and places are laid out for the library's
// seven significant digits.
static_assert(real_significant_digits == 7, "hand_io writes seven significant digits");

// The eight digits of `n` (below 10^8), the first in the lowest byte: the
// halves, quarters and eighths split in lanes of one word at once, each
// quotient by a multiplication that is exact in its range.
inline std::uint64_t eight_digits(std::uint32_t n) {
  std::uint64_t v = (n / 10000) | (std::uint64_t{n % 10000} << 32);
  std::uint64_t q = ((v * 5243) >> 19) & 0x0000007f0000007f;  // x / 100 for x below 10^4
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000f000f000f000f;  // x / 10 for x below 100
  v = q | ((v - q * 10) << 8);
  return v | (ones * '0');
}

// The general text of a real, kept out of put_real's path (GCC and clang
// are told so; other compilers choose for themselves).
#if defined(__GNUC__)
[[gnu::noinline, gnu::cold]]
#endif
inline char*
put_any_real(char* p, float value, int width) {
  return fast_io::put_real(p, value, width);
}

inline constexpr std::uint64_t spaces = ones * ' ';
inline constexpr std::uint64_t zeros = ones * '0';

// The text (two words, `length` bytes) right-aligned in a field of `width`
// columns, a minus sign before it when `negative`.
inline char* put_field(char* p, std::uint64_t first, std::uint64_t second, int length, bool negative,
                       int width) {
  store8(p, spaces);
  store8(p + 8, spaces);
  char* text = p + width - length;
  store8(text, first);
  store8(text + 8, second);
  if (negative) text[-1] = '-';
  return p + width;
}

// A real's console text right-aligned in its field, `width` columns. The
// fixed form of 1 <= |v| < 10^7 comes from v x 10^(7 - E), E the count of
// its whole digits: exact in a double, rounded half up by adding 0.5 and
// truncating. Above 10^7 up to 2^32 a real is a whole number, rounded half
// up in integers for the exponent form. Every other real goes to fast_io.
inline char* put_real(char* p, float value, int width) {
  const float magnitude = std::fabs(value);
  const bool negative = value < 0.0f;
  if (magnitude >= 1.0f && magnitude < static_cast<float>(real_digit_scale)) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    // 2^(bits-1) <= whole < 2^bits: the whole digits are the digits of 2^(bits-1), or one more.
    static constexpr unsigned char digits_of_power[] = {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4,
                                                        4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 7};
    int exponent = digits_of_power[std::bit_width(whole)];
    exponent += whole >= integer_powers[exponent];
    auto digits = static_cast<std::uint32_t>(
        static_cast<double>(magnitude) * exact_powers[real_significant_digits - exponent] + 0.5);
    // Only below 10^6 can the rounding carry (from 10^6 on a real is a
    // multiple of 1/8, and 9999999.5 is no real), so the form stays fixed.
    if (digits == real_digit_scale) {
      digits = real_digit_scale / 10;
      ++exponent;
    }
    // The digits and a '0' in the top byte; the point after the whole digits.
    const std::uint64_t text = eight_digits(digits * 10);
    const std::uint64_t whole_part = (std::uint64_t{1} << (8 * exponent)) - 1;
    const std::uint64_t first =
        (text & whole_part) | (std::uint64_t{'.'} << (8 * exponent)) | ((text & ~whole_part) << 8);
    return put_field(p, first, zeros, exponent + 1 + real_fraction_digits, negative, width);
  }
  if (magnitude >= static_cast<float>(real_digit_scale) && magnitude < 4294967296.0f) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    std::uint32_t digits = 0;
    int count = 0;  // of the whole digits
    if (whole < integer_powers[8]) {
      digits = (whole + 5) / 10;
      count = 8;
    } else if (whole < integer_powers[9]) {
      digits = (whole + 50) / 100;
      count = 9;
    } else {
      digits = static_cast<std::uint32_t>((std::uint64_t{whole} + 500) / 1000);
      count = 10;
    }
    if (digits == real_digit_scale) {
      digits = real_digit_scale / 10;
      ++count;
    }
    // d.dddddd, then E+ and the two digits of count - 1.
    const std::uint64_t text = eight_digits(digits * 10);
    const std::uint64_t first =
        (text & 0xff) | (std::uint64_t{'.'} << 8) | ((text & ~std::uint64_t{0xff}) << 8);
    const auto shown = static_cast<std::uint64_t>(count - 1);
    const std::uint64_t second =
        'E' | (std::uint64_t{'+'} << 8) | ((shown / 10 + '0') << 16) | ((shown % 10 + '0') << 24);
    return put_field(p, first, second, 2 + real_fraction_digits + 4, negative, width);
  }
  return put_any_real(p, value, width);
}

template <std::size_t N>
char* put_text(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

inline char* end_line(char* p) {
  std::memcpy(p, "\r\n", 2);
  return p + 2;
}

// Reals four to a line, the first of each line in its field and the others
// one column wider; one empty line when there are none.
inline char* put_real_lines(output& out, char* o, const float* values, std::size_t count) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    o = put_real(o, values[i], real_field);
    o = put_real(o, values[i + 1], real_field + 1);
    o = put_real(o, values[i + 2], real_field + 1);
    o = out.advance(end_line(put_real(o, values[i + 3], real_field + 1)));
  }
  if (i < count || count == 0) {
    for (std::size_t k = i; k < count; ++k) o = put_real(o, values[k], k == i ? real_field : real_field + 1);
    o = out.advance(end_line(o));
  }
  return o;
}

}  // namespace hand_io
