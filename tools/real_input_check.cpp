// Converts a large set of random real texts with convert_real and compares
// every result with the C library's strtod followed by the narrowing to
// single precision. The set is fixed by the seed, whatever the thread count
// and the target: the texts near halfway points are worked out in integers,
// not in the target's long double, and the digest of the set is shown.
// Besides typical data it holds texts near the halfway points between
// floats and between doubles, the shapes of the fast path and just beyond
// it, extreme and huge exponents, long mantissas, zeros and invalid texts.
//
// usage: real_input_check [count [threads]]

#include "number_input.h"
#include "platform.h"
#include "reference/real_text_reference.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t base_seed = 0x6c697374696f2121ULL;
constexpr std::uint64_t chunk_size = 1 << 16;
constexpr std::size_t batch_size = 2048;
constexpr double single_limit = 3.402823466385289e38;
constexpr int max_reported = 20;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  long long between(long long lo, long long hi) {
    return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return between(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

// One generated case: the text for convert_real and, for a valid real,
// the same number in the form strtod reads.
struct Case {
  std::string text;
  std::string reference;  // empty for a text that is no real
};

void random_digits(Random& rng, std::string& s, long long count) {
  for (long long k = 0; k < count; ++k) s += static_cast<char>('0' + rng.between(0, 9));
}

// Appends mantissa and exponent in a random one of the accepted forms to
// the text, and in strtod's form to the reference.
void emit(Random& rng, Case& c, bool negative, const std::string& mantissa,
          const std::string& exponent_digits, bool exponent_negative, bool has_exponent) {
  c.text.clear();
  c.reference.clear();
  if (negative) {
    c.text += '-';
    c.reference += '-';
  } else if (rng.chance(20)) {
    c.text += '+';
  }
  c.text += mantissa;
  c.reference += mantissa;
  if (!has_exponent) return;
  static constexpr char exponent_letters[] = {'E', 'e', 'D', 'd'};
  const char exponent_sign = exponent_negative ? '-' : '+';
  if (rng.chance(20)) {
    c.text += exponent_sign;  // a sign alone introduces the exponent
  } else {
    c.text += exponent_letters[rng.between(0, 3)];
    if (exponent_negative || rng.chance(50)) c.text += exponent_sign;
  }
  c.text += exponent_digits;
  c.reference += 'e';
  c.reference += exponent_sign;
  c.reference += exponent_digits;
}

// Digits with a point at a random place (or none), and some leading zeros.
std::string random_mantissa(Random& rng, long long digits) {
  std::string m;
  if (rng.chance(10)) m.append(static_cast<std::size_t>(rng.between(1, 3)), '0');
  random_digits(rng, m, digits);
  if (rng.chance(85)) {
    const auto point = static_cast<std::size_t>(rng.between(0, static_cast<long long>(m.size())));
    m.insert(point, 1, '.');
  }
  return m;
}

void emit_random(Random& rng, Case& c, long long digits, long long min_exp, long long max_exp,
                 int exponent_percent) {
  const std::string mantissa = random_mantissa(rng, digits);
  const long long e = rng.between(min_exp, max_exp);
  const bool negative = rng.chance(30);
  const bool has_exponent = rng.chance(exponent_percent);
  emit(rng, c, negative, mantissa, std::to_string(e < 0 ? -e : e), e < 0, has_exponent);
}

// A binary value significand x 2^exponent whose significand has 64
// significant bits, as x87's long double has: the steps near a halfway
// point count in its units in the last place, on every target.
struct Binary {
  std::uint64_t significand;
  int exponent;
};

Binary binary(std::uint64_t significand, int exponent) {
  const int shift = std::countl_zero(significand);
  return {significand << shift, exponent - shift};
}

// Moves x by `steps` units in the last place.
void step(Binary& x, long long steps) {
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  for (; steps > 0; --steps) {
    if (++x.significand == 0) x = {top, x.exponent + 1};
  }
  for (; steps < 0; ++steps) {
    if (x.significand == top) {
      x = {~std::uint64_t{0}, x.exponent - 1};
    } else {
      --x.significand;
    }
  }
}

// The point halfway between low and high = low + gap (finite, low >= 0).
Binary halfway(std::uint64_t low_significand, int low_exponent, std::uint64_t gap_significand,
               int gap_exponent) {
  // Both as multiples of 2^(gap_exponent - 1): low's exponent is never
  // below the gap's.
  const int shift = low_exponent - gap_exponent + 1;
  return binary((low_significand << shift) + gap_significand, gap_exponent - 1);
}

// "%.*e" of x, exactly, rounded half to even: its exact decimal digits come
// from the base-10^9 expansion of the reference model.
std::string printed(bool negative, const Binary& x, int precision) {
  const reference::Digits<reference::double_limbs> d =
      reference::exact_digits<reference::double_limbs>(x.significand, x.exponent);
  std::string digits(d.digit, d.digit + d.count);
  int exponent = d.exponent - 1;  // of the first digit
  const auto kept = static_cast<std::size_t>(precision) + 1;
  if (digits.size() > kept) {
    const char next = digits[kept];
    const bool beyond = digits.find_first_not_of('0', kept + 1) != std::string::npos;
    const bool up = next > '5' || (next == '5' && (beyond || (digits[kept - 1] - '0') % 2 == 1));
    digits.resize(kept);
    if (up) {
      std::size_t i = kept;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  digits.resize(kept, '0');
  std::string text = negative ? "-" : "";
  text += digits[0];
  if (kept > 1) text += '.' + digits.substr(1);
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + exponent_text;
}

// Splits printf's "d.ddde±xx" into mantissa and exponent and emits it.
void emit_printed(Random& rng, Case& c, const char* printed) {
  std::string s = printed;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    s.erase(0, 1);
  }
  const auto e = s.find('e');
  std::string mantissa = s.substr(0, e);
  if (mantissa.find('.') != std::string::npos && rng.chance(50)) {
    while (mantissa.back() == '0') mantissa.pop_back();
  }
  const bool exponent_negative = s[e + 1] == '-';
  emit(rng, c, negative, mantissa, s.substr(e + 2), exponent_negative, true);
}

// The point halfway between the float of these bits (finite, not negative)
// and the next one, 2^128 above the largest.
Binary float_halfway(std::uint32_t bits) {
  const std::uint32_t fraction = bits & 0x7fffffu;
  const auto biased = static_cast<int>(bits >> 23);
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (1u << 23);
  const int exponent = biased == 0 ? -149 : biased - 150;
  return significand == 0 ? binary(1, -150) : halfway(significand, exponent, 1, exponent);
}

// Decimals at and near the point halfway between two adjacent floats, where
// rounding through double matters.
void emit_near_float_halfway(Random& rng, Case& c) {
  std::uint32_t bits = 0;
  do {
    bits = static_cast<std::uint32_t>(rng.next()) & 0x7fffffffu;
  } while (bits >= 0x7f800000u);
  Binary x = float_halfway(bits);
  step(x, rng.between(-3, 3));
  const bool negative = rng.chance(30);
  const int precision = rng.chance(30) ? 130 : static_cast<int>(rng.between(7, 40));
  emit_printed(rng, c, printed(negative, x, precision).c_str());
}

// Decimals at and near the point halfway between two adjacent doubles.
void emit_near_double_halfway(Random& rng, Case& c) {
  std::uint64_t bits = 0;
  do {
    bits = rng.next() & 0x7fffffffffffffffULL;
    // Mostly values around the single-precision range.
    if (rng.chance(80)) {
      const auto exponent = static_cast<std::uint64_t>(rng.between(1023 - 160, 1023 + 130));
      bits = (bits & 0x000fffffffffffffULL) | (exponent << 52);
    }
  } while (bits >= 0x7ff0000000000000ULL);
  // The significand and exponent of the double and of the gap to the next
  // one, 2^1024 above the largest.
  const std::uint64_t fraction = bits & 0x000fffffffffffffULL;
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  Binary x = significand == 0 ? binary(1, -1075) : halfway(significand, exponent, 1, exponent);
  step(x, rng.between(-2, 2));
  const bool exact = rng.chance(10);
  const int precision = exact ? 790 : static_cast<int>(rng.between(14, 30));
  const bool negative = rng.chance(30);
  emit_printed(rng, c, printed(negative, x, precision).c_str());
}

// Exponents at the edges of the single and double ranges, and beyond.
void emit_extreme(Random& rng, Case& c) {
  static constexpr long long edge_exponents[] = {38, 39, -38, -45, -46, 308, 309, -307, -323, -324, -325};
  std::string mantissa;
  random_digits(rng, mantissa, rng.between(1, 20));
  if (rng.chance(70)) mantissa.insert(1, 1, '.');
  std::string exponent;
  bool exponent_negative = false;
  if (rng.chance(15)) {
    random_digits(rng, exponent, rng.between(10, 25));
    exponent_negative = rng.chance(50);
  } else {
    const long long edge = edge_exponents[rng.between(0, std::size(edge_exponents) - 1)];
    const long long e = edge + rng.between(-1, 1);
    exponent = std::to_string(e < 0 ? -e : e);
    exponent_negative = e < 0;
  }
  const bool negative = rng.chance(30);
  emit(rng, c, negative, mantissa, exponent, exponent_negative, true);
}

void emit_zero(Random& rng, Case& c) {
  std::string mantissa(static_cast<std::size_t>(rng.between(1, 30)), '0');
  mantissa.insert(static_cast<std::size_t>(rng.between(0, static_cast<long long>(mantissa.size()))), 1, '.');
  std::string exponent;
  random_digits(rng, exponent, rng.between(1, 22));
  const bool negative = rng.chance(50);
  const bool exponent_negative = rng.chance(50);
  const bool has_exponent = rng.chance(70);
  emit(rng, c, negative, mantissa, exponent, exponent_negative, has_exponent);
}

// Texts that are no real: broken shapes, or a valid text with a character
// inserted that no real may contain.
void emit_invalid(Random& rng, Case& c) {
  static const char* const broken_shapes[] = {"",     ".",     "+",    "-",    "+.",     "e5",    ".e5",
                                              "1e",   "1e+",   "1E-",  "1d",   "1.5.",   "1..5",  "--1",
                                              "+-1",  "1e+-3", "1ee3", "1e3.", "1.5e3e", "1+",    "1.5-",
                                              "1-+2", "1e3+4", "D5",   "1.5D", "\x1a",   "0x1p3", "inf"};
  static constexpr char foreign_characters[] = " ,/*#()'\"abcfxyzAZ\x1a\t";
  c.reference.clear();
  if (rng.chance(40)) {
    c.text = broken_shapes[rng.between(0, std::size(broken_shapes) - 1)];
    return;
  }
  emit_random(rng, c, rng.between(1, 12), -50, 50, 50);
  const auto at = static_cast<std::size_t>(rng.between(0, static_cast<long long>(c.text.size())));
  c.text.insert(at, 1, foreign_characters[rng.between(0, sizeof foreign_characters - 2)]);
  c.reference.clear();
}

// The shapes of the fast path and just outside it: up to 19 significant
// digits, the integer they form near 2^53, and decimal exponents near 22
// either way, written in every form and with leading zeros.
void emit_fast_shape(Random& rng, Case& c) {
  std::string digits;
  const long long kind = rng.between(0, 9);
  if (kind < 2) {
    // Integers at 2^53 and a few steps around it.
    digits = std::to_string((std::uint64_t{1} << 53) + static_cast<std::uint64_t>(rng.between(-3, 3)));
  } else {
    digits += static_cast<char>('1' + rng.between(0, 8));
    random_digits(rng, digits, kind < 6 ? rng.between(13, 18) : rng.between(0, 12));
  }
  const auto size = static_cast<long long>(digits.size());
  const long long power = rng.chance(50) ? rng.between(-25, 25) : rng.between(-22, 22);
  std::string mantissa;
  if (rng.chance(15)) mantissa.append(static_cast<std::size_t>(rng.between(1, 8)), '0');
  mantissa += digits;
  long long fraction = 0;
  if (rng.chance(70)) {
    // The point may also come before the digits, after zeros of its own.
    fraction = rng.between(0, size);
    mantissa.insert(mantissa.size() - static_cast<std::size_t>(fraction), 1, '.');
    if (fraction == size && rng.chance(50)) {
      const long long zeros = rng.between(1, 5);
      mantissa.insert(mantissa.find('.') + 1, static_cast<std::size_t>(zeros), '0');
      fraction += zeros;
    }
  }
  const long long e = power + fraction;
  const bool has_exponent = e != 0 || rng.chance(50);
  emit(rng, c, rng.chance(30), mantissa, std::to_string(e < 0 ? -e : e), e < 0, has_exponent);
}

// Near the halfway point between two adjacent floats, with 15 to 19
// significant digits: the fast path's shape where rounding matters most.
void emit_short_near_float_halfway(Random& rng, Case& c) {
  std::uint32_t bits = 0;
  do {
    // Magnitudes whose 19-digit texts keep the decimal exponent small.
    bits = static_cast<std::uint32_t>(rng.between(0x2E000000, 0x4F000000));
  } while (bits >= 0x7f800000u);
  Binary x = float_halfway(bits);
  step(x, rng.between(-3, 3));
  const int precision = static_cast<int>(rng.between(14, 18));
  const bool negative = rng.chance(30);
  emit_printed(rng, c, printed(negative, x, precision).c_str());
}

void generate(Random& rng, Case& c) {
  const long long pick = rng.between(0, 999);
  if (pick < 200) {
    emit_random(rng, c, rng.between(1, 9), -12, 12, 40);  // typical data
  } else if (pick < 260) {
    emit_fast_shape(rng, c);
  } else if (pick < 300) {
    emit_short_near_float_halfway(rng, c);
  } else if (pick < 500) {
    emit_random(rng, c, rng.between(10, 25), -60, 60, 70);
  } else if (pick < 650) {
    emit_near_float_halfway(rng, c);
  } else if (pick < 750) {
    emit_near_double_halfway(rng, c);
  } else if (pick < 870) {
    emit_extreme(rng, c);
  } else if (pick < 890) {
    emit_random(rng, c, rng.between(26, 800), -420, 420, 80);
  } else if (pick < 910) {
    emit_zero(rng, c);
  } else {
    emit_invalid(rng, c);
  }
}

struct Expected {
  int error;
  float value;
};

Expected reference_conversion(const Case& c) {
  if (c.reference.empty()) return {6103, 0};
  errno = 0;
  const double d = std::strtod(c.reference.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(d) == HUGE_VAL) return {6102, 0};
  if (std::fabs(d) > single_limit) return {6104, 0};
  return {0, static_cast<float>(d)};
}

// Whether a text has the shape of the fast path: at most 19 significant
// digits forming an integer of at most 2^53, and a decimal exponent (the
// exponent less the digits after the point) of at most 22 either way.
bool fast_shape(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::uint64_t value = 0;
  int significant = 0;
  long long fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.') {
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') break;
    if (point) ++fraction;
    if (value == 0 && ch == '0') continue;
    if (++significant > 19) return false;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  if (value > (std::uint64_t{1} << 53)) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) ++i;
  // strtoll saturates; a text holds far fewer digits than that.
  const long long exponent = i < text.size() ? std::strtoll(text.c_str() + i, nullptr, 10) : 0;
  if (exponent < -1'000'000'000 || exponent > 1'000'000'000) return false;
  const long long power = exponent - fraction;
  return power >= -22 && power <= 22;
}

struct Totals {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> fast_shapes{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint64_t> digest{0};      // sum of the chunks' digests
  std::atomic<std::uint64_t> by_error[5]{};  // 0, 6102, 6103, 6104, other
  std::mutex report_mutex;
  int reported = 0;
};

int error_slot(int error) {
  switch (error) {
    case 0: return 0;
    case 6102: return 1;
    case 6103: return 2;
    case 6104: return 3;
    default: return 4;
  }
}

// FNV-1a over the texts of a chunk, each ended by a zero byte.
constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
std::uint64_t fold(std::uint64_t digest, const std::string& text) {
  for (const char ch : text) digest = (digest ^ static_cast<unsigned char>(ch)) * 0x100000001b3ULL;
  return digest * 0x100000001b3ULL;
}

void check_range(std::uint64_t first, std::uint64_t last, Totals& totals) {
  std::vector<Case> cases(batch_size);
  std::vector<int> errors(batch_size);
  std::vector<float> values(batch_size);
  std::vector<bool> read_whole(batch_size);
  std::uint64_t local_mismatches = 0;
  std::uint64_t local_fast_shapes = 0;
  std::uint64_t local_errors[5] = {};
  Random rng(base_seed ^ (first * 0xd1b54a32d192ed03ULL));
  std::uint64_t digest = fnv_offset;
  for (std::uint64_t start = first; start < last; start += batch_size) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(batch_size, last - start));
    for (std::size_t k = 0; k < n; ++k) {
      generate(rng, cases[k]);
      digest = fold(digest, cases[k].text);
    }
    // The library runs with these traps on; any overflow or invalid
    // operation in the conversion ends this tool with SIGFPE. The flags
    // that the previous batch's reference conversions raised are cleared
    // first: POWER traps at once when a trap is enabled on a flag already set.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    for (std::size_t k = 0; k < n; ++k) {
      values[k] = -1.0f;
      const std::string& text = cases[k].text;
      const auto result = listio::detail::convert_real(text.data(), text.data() + text.size(), values[k]);
      errors[k] = listio::detail::number_of(result.ec);
      read_whole[k] = result.ptr == text.data() + text.size();
    }
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t k = 0; k < n; ++k) {
      const Expected want = reference_conversion(cases[k]);
      ++local_errors[error_slot(errors[k])];
      if (!cases[k].reference.empty() && fast_shape(cases[k].text)) ++local_fast_shapes;
      // A real is read to its end, also when it is out of range.
      const bool same = errors[k] == want.error && (want.error == 6103 || read_whole[k]) &&
                        (want.error != 0 ||
                         std::bit_cast<std::uint32_t>(values[k]) == std::bit_cast<std::uint32_t>(want.value));
      if (same) continue;
      ++local_mismatches;
      std::lock_guard lock(totals.report_mutex);
      if (totals.reported++ < max_reported) {
        std::printf("mismatch: text \"%s\" -> %d %.9g, expected %d %.9g\n", cases[k].text.c_str(), errors[k],
                    static_cast<double>(values[k]), want.error, static_cast<double>(want.value));
      }
    }
  }
  totals.checked += last - first;
  totals.fast_shapes += local_fast_shapes;
  totals.mismatches += local_mismatches;
  totals.digest += digest;
  for (int k = 0; k < 5; ++k) totals.by_error[k] += local_errors[k];
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000ULL;
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                              : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;

  Totals totals;
  std::atomic<std::uint64_t> next_chunk{0};
  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // The arithmetic the library runs with (53-bit precision on x87),
      // which each thread sets for itself.
      listio::detail::set_floating_point_precision();
      for (;;) {
        const std::uint64_t first = next_chunk.fetch_add(chunk_size);
        if (first >= count) return;
        check_range(first, std::min(count, first + chunk_size), totals);
      }
    });
  }
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  std::printf("checked %llu texts with %u threads in %.1f s\n",
              static_cast<unsigned long long>(totals.checked.load()), threads, seconds);
  std::printf("results: %llu values, %llu x 6102, %llu x 6103, %llu x 6104, %llu other\n",
              static_cast<unsigned long long>(totals.by_error[0].load()),
              static_cast<unsigned long long>(totals.by_error[1].load()),
              static_cast<unsigned long long>(totals.by_error[2].load()),
              static_cast<unsigned long long>(totals.by_error[3].load()),
              static_cast<unsigned long long>(totals.by_error[4].load()));
  std::printf("texts in the shape of the fast path: %llu\n",
              static_cast<unsigned long long>(totals.fast_shapes.load()));
  std::printf("digest of the texts: %016llx\n", static_cast<unsigned long long>(totals.digest.load()));
  std::printf("mismatches: %llu\n", static_cast<unsigned long long>(totals.mismatches.load()));
  return totals.mismatches.load() == 0 ? 0 : 1;
}
