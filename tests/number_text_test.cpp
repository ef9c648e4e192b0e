// Integer and real texts of list-directed output.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "reference/real_text_reference.h"

namespace {

using listio::detail::integer_text;
using listio::detail::integer_text_capacity;
using listio::detail::real_text;
using listio::detail::real_text_capacity;

constexpr char untouched = '#';

// The text, after checking that nothing was written past the capacity.
std::string real_string(float value)
{
    char buffer[64];
    std::memset(buffer, untouched, sizeof buffer);
    const int length = real_text(value, buffer);
    EXPECT_GT(length, 0);
    EXPECT_LE(length, real_text_capacity);
    for (int i = real_text_capacity; i < static_cast<int>(sizeof buffer); ++i) {
        EXPECT_EQ(buffer[i], untouched) << "written past the capacity at " << i;
    }
    return std::string(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

std::string integer_string(std::int32_t value)
{
    char buffer[32];
    std::memset(buffer, untouched, sizeof buffer);
    const int length = integer_text(value, buffer);
    EXPECT_LE(length, integer_text_capacity);
    EXPECT_EQ(buffer[integer_text_capacity], untouched);
    return std::string(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct RealCase {
    float value;
    const char* text;
};

void expect_texts(const RealCase* begin, const RealCase* end)
{
    for (const RealCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c->value);
        EXPECT_EQ(real_string(c->value), c->text);
        EXPECT_EQ(reference::real_text(c->value), c->text);  // the model agrees
    }
}

TEST(IntegerText, DigitsSignAndExtremes)
{
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {99, "99"},
        {-100, "-100"},
        {500, "500"},
        {1'000'000'000, "1000000000"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integer_string(c.value), c.text) << c.value;
    }
}

TEST(IntegerText, AgreesWithDecimalConversionOnRandomValues)
{
    std::mt19937 generator(20240607);
    for (int i = 0; i < 100'000; ++i) {
        const auto value = static_cast<std::int32_t>(generator());
        ASSERT_EQ(integer_string(value), std::to_string(value));
    }
}

TEST(RealText, DocumentedValues)
{
    const RealCase cases[] = {
        {9.81f, "9.810000"},
        {1000.0f, "1000.000000"},
        {0.5f, "5.000000E-01"},
        {98100.0f, "98100.000000"},
        {1234567.0f, "1234567.000000"},
        {0.001f, "1.000000E-03"},
        {0.0f, "0.000000E+00"},
        {-0.0f, "0.000000E+00"},
        {-9.81f, "-9.810000"},
        {12345678.0f, "1.234568E+07"},
        {10.0f, "10.000000"},
        {1.0e10f, "1.000000E+10"},
        {-0.001f, "-1.000000E-03"},
        // Digits past the 7th significant one print as zeros.
        {98100.004f, "98100.010000"},  // 98100.0078125
        {100552.5078125f, "100552.500000"},
        {10055.25f, "10055.250000"},
        {-3.4028235e38f, "-3.402823E+38"},
        {0.1f, "1.000000E-01"},  // 0.100000001490116...
        {123456.789f, "123456.800000"},  // 123456.7890625
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, FormBoundaries)
{
    const RealCase cases[] = {
        {1.0f, "1.000000"},
        {std::nextafter(1.0f, 0.0f), "9.999999E-01"},  // 0.99999994...
        {1.0e7f, "1.000000E+07"},
        {9999999.0f, "9999999.000000"},  // the float just below 10^7
        {std::nextafter(10.0f, 0.0f), "9.999999"},  // 9.99999904..., also 9.9999995f
        {999999.97f, "1000000.000000"},  // rounds to 10^6 as a float
        {999999.9375f, "999999.900000"},  // the float just below 10^6
        {-1.0f, "-1.000000"},
        {-9999999.0f, "-9999999.000000"},  // the longest text: 15 characters
        {16777215.0f, "1.677722E+07"},
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, RangeExtremes)
{
    const RealCase cases[] = {
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
        {std::numeric_limits<float>::min(), "1.175494E-38"},  // smallest normal
        {from_bits(0x007FFFFF), "1.175494E-38"},  // largest subnormal
        {from_bits(0x00000003), "4.203895E-45"},
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, SevenDigitRoundingIsHalfUpWithCarry)
{
    const RealCase cases[] = {
        // Exact ties on the 8th digit go up, where round-half-even would not.
        {1234566.5f, "1234567.000000"},
        {4194318.5f, "4194319.000000"},
        {2.5f, "2.500000"},
        // A carry out of the first digit raises the exponent in the exponent form.
        {1.0e11f, "1.000000E+11"},  // 99999997952
        {std::nextafter(1.0e11f, 0.0f), "9.999999E+10"},  // 99999989760
        {from_bits(0x02081CEA), "1.000000E-37"},  // 9.99999991e-38
        {1.0e-23f, "1.000000E-23"},  // 9.9999999982e-24
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, NonFiniteValuesStayWithinTheField)
{
    EXPECT_EQ(real_string(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(real_string(-std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(real_string(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(real_string(from_bits(0xFFC00001)), "NaN");
}

// Both sides of every change of the decimal exponent, and of every binary one.
TEST(RealText, AgreesWithReferenceAroundEveryPowerOfTenAndTwo)
{
    for (int k = -45; k <= 38; ++k) {
        const auto near = static_cast<float>(std::pow(10.0L, k));
        for (float f : {std::nextafter(near, 0.0f), near, std::nextafter(near, std::numeric_limits<float>::infinity())}) {
            ASSERT_EQ(real_string(f), reference::real_text(f)) << std::hexfloat << f;
        }
    }
    for (std::uint32_t biased = 0; biased < 255; ++biased) {
        for (std::uint32_t bits : {biased << 23, (biased << 23) | 0x7FFFFF}) {
            for (std::uint32_t sign : {0U, 0x80000000U}) {
                const float f = from_bits(bits | sign);
                ASSERT_EQ(real_string(f), reference::real_text(f)) << std::hexfloat << f;
            }
        }
    }
}

TEST(RealText, AgreesWithReferenceOnAMillionRandomBitPatterns)
{
    std::mt19937 generator(1975);
    int compared = 0;
    int mismatches = 0;
    char buffer[64];
    while (compared < 1'000'000) {
        const float f = from_bits(static_cast<std::uint32_t>(generator()));
        if (!std::isfinite(f)) {
            continue;
        }
        ++compared;
        std::memset(buffer, untouched, sizeof buffer);
        const int length = real_text(f, buffer);
        ASSERT_GT(length, 0);
        ASSERT_LE(length, real_text_capacity);
        ASSERT_EQ(buffer[real_text_capacity], untouched);
        const std::string expected = reference::real_text(f);
        if (std::string(buffer, static_cast<std::size_t>(length)) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hexfloat << f << ": " << std::string(buffer, static_cast<std::size_t>(length))
                          << " expected " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
