// Text of numbers in output records.
//
// A real is printed from its exact decimal value through two half-up
// roundings on decimal digits (to 17, then to 7 significant digits), so the
// text cannot come from a correctly rounded conversion such as printf or
// to_chars. Only the first 18 significant digits of the exact value matter
// (the 17-digit rounding looks at the 18th digit and nothing beyond), and
// those are obtained exactly with at most a 192-bit product and a shift, or a
// 128-bit division for values of 10^18 and more. No heap, no tables bigger
// than the powers of five.
#include "number_text.h"

#include <array>
#include <bit>
#include <cstring>

namespace listio::detail {
namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::array<char, 200> make_digit_pairs()
{
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}

constexpr std::array<char, 200> digit_pairs = make_digit_pairs();

inline void write_pair(char* out, unsigned value)
{
    std::memcpy(out, &digit_pairs[2 * value], 2);
}

// 5^p for 0 <= p <= 62 as three 64-bit words, least significant first.
// 5^62 < 2^144, and 62 is the largest scale the smallest subnormal needs.
constexpr int max_scale = 62;
struct Wide {
    std::uint64_t word[3];
};

constexpr std::array<Wide, max_scale + 1> make_powers_of_five()
{
    std::array<Wide, max_scale + 1> powers{};
    Wide value{{1, 0, 0}};
    for (auto& power : powers) {
        power = value;
        std::uint64_t carry = 0;
        for (auto& word : value.word) {
            const uint128 product = static_cast<uint128>(word) * 5 + carry;
            word = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> 64);
        }
    }
    return powers;
}

constexpr std::array<Wide, max_scale + 1> powers_of_five = make_powers_of_five();

constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_18 = 1'000'000'000'000'000'000ULL;

// floor(mantissa * 2^exponent * 10^scale), known to lie below 10^19.
std::uint64_t scaled_floor(std::uint32_t mantissa, int exponent, int scale)
{
    if (scale < 0) {
        // The value is an integer of 10^18 or more (exponent >= -scale);
        // dividing by 10^n is dividing by 2^n, which is a shift, and 5^n.
        const std::uint64_t divisor = powers_of_five[static_cast<std::size_t>(-scale)].word[0];
        const uint128 dividend = static_cast<uint128>(mantissa) << (exponent + scale);
        return static_cast<std::uint64_t>(dividend / divisor);
    }
    const Wide& power = powers_of_five[static_cast<std::size_t>(scale)];
    const int shift = exponent + scale;  // mantissa * 5^scale * 2^shift
    if (shift >= 0) {
        // The result is below 2^64, so 5^scale fits one word.
        return (static_cast<std::uint64_t>(mantissa) * power.word[0]) << shift;
    }
    const uint128 p0 = static_cast<uint128>(mantissa) * power.word[0];
    const uint128 p1 = static_cast<uint128>(mantissa) * power.word[1] + (p0 >> 64);
    const std::uint64_t r0 = static_cast<std::uint64_t>(p0);
    const std::uint64_t r1 = static_cast<std::uint64_t>(p1);
    const std::uint64_t r2 = static_cast<std::uint64_t>(p1 >> 64) + mantissa * power.word[2];
    // Over the float range the shift stays within 1..94 bits.
    const int right = -shift;
    if (right < 64) {
        return static_cast<std::uint64_t>(((static_cast<uint128>(r1) << 64) | r0) >> right);
    }
    return static_cast<std::uint64_t>(((static_cast<uint128>(r2) << 64) | r1) >> (right - 64));
}

int copy_text(const char* text, int length, char* out)
{
    std::memcpy(out, text, static_cast<std::size_t>(length));
    return length;
}

}  // namespace

int integer_text(std::int32_t value, char* out)
{
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    char* p = out;
    if (value < 0) {
        magnitude = 0U - magnitude;  // well defined for INT32_MIN too
        *p++ = '-';
    }
    char digits[10];
    char* d = digits + sizeof digits;
    while (magnitude >= 100) {
        d -= 2;
        write_pair(d, magnitude % 100);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        d -= 2;
        write_pair(d, magnitude);
    } else {
        *--d = static_cast<char>('0' + magnitude);
    }
    const auto count = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, count);
    return static_cast<int>(p - out) + static_cast<int>(count);
}

int real_text(float value, char* out)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint32_t fraction = bits & 0x7FFFFF;

    if (biased == 0xFF) {
        // Never written by the programs; kept readable and within the field.
        if (fraction != 0) {
            return copy_text("NaN", 3, out);
        }
        return negative ? copy_text("-Infinity", 9, out) : copy_text("Infinity", 8, out);
    }
    if (biased == 0 && fraction == 0) {
        return copy_text("0.000000E+00", 12, out);
    }

    // |value| = mantissa * 2^exponent exactly.
    const std::uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000);
    const int exponent = biased == 0 ? -149 : biased - 150;

    // 2^(top-1) <= |value| < 2^top, so the decimal exponent is either
    // floor((top-1)*log10 2) + 1 or one more; the multiplier is exact for
    // the whole float range.
    const int top = exponent + static_cast<int>(std::bit_width(mantissa));
    int decimal_exponent = (((top - 1) * 78913) >> 18) + 1;

    std::uint64_t leading = scaled_floor(mantissa, exponent, 18 - decimal_exponent);
    if (leading >= ten_to_18) {
        leading /= 10;
        ++decimal_exponent;
    }
    // leading: the first 18 significant digits, truncated.
    std::uint64_t digits17 = (leading + 5) / 10;
    if (digits17 == ten_to_17) {
        digits17 = ten_to_16;
        ++decimal_exponent;
    }
    // The form is chosen before the 7-digit rounding can raise the exponent.
    const bool fixed = decimal_exponent >= 1 && decimal_exponent <= 7;
    auto digits7 = static_cast<std::uint32_t>((digits17 / 1'000'000'000 + 5) / 10);
    if (digits7 == 10'000'000) {
        digits7 = 1'000'000;
        ++decimal_exponent;
    }

    // The 7 digits followed by enough zeros for every fixed-form position.
    char digits[16];
    digits[0] = static_cast<char>('0' + digits7 / 1'000'000);
    std::uint32_t rest = digits7 % 1'000'000;
    write_pair(digits + 1, rest / 10'000);
    write_pair(digits + 3, rest / 100 % 100);
    write_pair(digits + 5, rest % 100);
    std::memset(digits + 7, '0', sizeof digits - 7);

    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    if (fixed) {
        // A carry could make 8 digits before the point only for a value in
        // [9999999.5, 10^7), where floats are integers; at most 15 characters.
        const auto before = static_cast<std::size_t>(decimal_exponent);
        std::memcpy(p, digits, before);
        p += before;
        *p++ = '.';
        std::memcpy(p, digits + before, 6);
        p += 6;
    } else {
        *p++ = digits[0];
        *p++ = '.';
        std::memcpy(p, digits + 1, 6);
        p += 6;
        *p++ = 'E';
        int shown = decimal_exponent - 1;  // -45..38 for floats: two digits
        *p++ = shown < 0 ? '-' : '+';
        if (shown < 0) {
            shown = -shown;
        }
        write_pair(p, static_cast<unsigned>(shown));
        p += 2;
    }
    return static_cast<int>(p - out);
}

}  // namespace listio::detail
