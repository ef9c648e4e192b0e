// Formatted output: format texts run against items, observed as the records
// handed out and the run-time error raised.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "condition.h"
#include "format.h"
#include "record_output.h"

namespace {

using namespace listio::detail;
using namespace std::string_view_literals;

listio::detail::record_room collect(void* destination, const char* bytes, std::size_t length) {
  auto& text = *static_cast<std::string*>(destination);
  text.append(bytes, length);
  text += '\n';
  return {};
}

using item = std::variant<std::int32_t, float, std::string_view>;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct format_case {
  std::string format;
  std::vector<item> items;
  // The records, each ended by "\n"; after a raised error, what the
  // unfinished record holds follows without "\n".
  std::string output;
  int raised = 0;
};

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + std::string.
std::string nested(int depth) {
  std::string text(static_cast<std::size_t>(depth) + 1, '(');
  text += "I2";
  text.append(static_cast<std::size_t>(depth) + 1, ')');
  return text;
}

const std::vector<format_case> cases = {
    {"('',I4)", {2, 3, 1009, 10007, 0, -7, -999, -1000}, "   2\n   3\n1009\n****\n   0\n  -7\n-999\n****\n"},
    {"(I4)", {2, 3, 1009, 10007, 0, -7, -999, -1000}, "   2\n   3\n1009\n****\n   0\n  -7\n-999\n****\n"},
    {"(I11)", {-2147483647 - 1, 2147483647}, "-2147483648\n 2147483647\n"},
    {"(I4.2)", {7, -7, 0}, "  07\n -07\n  00\n"},
    {"(I4.0)", {0, 5}, "    \n   5\n"},
    {"(I2.2)", {-5}, "**\n"},
    {"(I0)", {5}, "\n"},
    {"('it''s ',I3)", {1}, "it's   1\n"},
    {"(\"a\"\"b'\",I3)", {1}, "a\"b'  1\n"},
    {" \t( i 4 , '!' , I 1 . 1 )", {5, 6}, "   5!6\n"},
    {"(I 1 2)", {5}, "           5\n"},
    {"(I4,)", {5}, "   5\n"},
    {"(I2) 'x' garbage ((", {5}, " 5\n"},
    {"(I3,' end')", {5}, "  5 end\n"},
    {"(I3,' end',I3)", {5}, "  5 end\n"},
    {"(2(I3,'-'))", {1, 2, 3, 4}, "  1-  2-\n  3-  4-\n"},
    {"(2(I3,'-'))", {1}, "  1-\n"},
    {"(I3)", {1, 2, 3}, "  1\n  2\n  3\n"},
    {"(I3,I3)", {1, 2, 3}, "  1  2\n  3\n"},
    {"('<',3I2)", {1, 2, 3, 4}, "< 1 2 3\n< 4\n"},
    // A format that ends while items remain starts again from its first
    // entry, also when it holds an inner group.
    {"('<',I1,(I2,'.'))", {1, 2, 3, 4}, "<1 2.\n<3 4.\n"},
    {"(I3,2('x'))", {1, 2}, "  1xx\n  2xx\n"},
    {"('abc',I3,'def')", {}, "abc\n"},
    {"()", {}, "\n"},
    {nested(16), {5}, " 5\n"},

    {"I4", {5}, "", 6981},
    {"", {}, "", 6981},
    {"('abc',I)", {5}, "abc", 6980},
    {"(I2.3)", {5}, "", 6990},
    {"(I4.)", {5}, "", 6989},
    {"('x'", {5}, "x", 6988},
    {"('x", {5}, "", 6988},
    {"('x''", {5}, "", 6988},
    {"(I4", {5}, "   5", 6988},
    {"(3", {5}, "", 6988},
    {"(,I4)", {5}, "", 6989},
    {"(I4,,I4)", {5, 6}, "   5", 6989},
    {"(I4;)", {5}, "   5", 6989},
    {"(3'a')", {5}, "", 6983},
    {"(0I4)", {5}, "", 6994},
    {"(99999999999I4)", {5}, "", 6991},
    {"(I2147483648)", {5}, "", 6991},
    {nested(17), {5}, "", 6986},
    {"(G4)", {5}, "", 6992},
    {"('x',2d8.2)", {5}, "x", 6992},
    {"(I3,'x',L4)", {5}, "  5x", 6992},
    {"(I3,L4", {5}, "  5", 6992},
    {"(I4,~)", {5}, "   5", 6989},
    {"(I3.99999999999)", {5}, "", 6991},
    {"(I3)", {1.5f}, "", 6207},
    {"(A)", {1.5f}, "", 6207},
    {"('a',I3)", {"ab"sv}, "a", 6207},
    {"('a',F8.3)", {5}, "a", 6207},
    {"(E10.3)", {5}, "", 6207},
    {"(A4)", {5}, "", 6207},
    {"(F8.3)", {"ab"sv}, "", 6207},
    {"(I1,E10.3)", {1, "ab"sv}, "1", 6207},

    // Fw.d: the exact value rounded half away from zero to d places.
    {"(F8.3)",
     {1.5f, 0.0004f, -0.0004f, 0.0f, -0.0f, 0.0005f, -2.5f},
     "   1.500\n   0.000\n  -0.000\n   0.000\n   0.000\n   0.001\n  -2.500\n"},
    {"(F5.2)", {0.125f, -0.125f, 0.375f, 9.995f, 99.995f}, " 0.13\n-0.13\n 0.38\n 9.99\n*****\n"},
    {"(F4.0)", {2.5f, -2.5f, 0.5f, 0.4f, -0.5f}, "  3.\n -3.\n  1.\n  0.\n -1.\n"},
    {"(F6.3)", {9.9996f, 99.9996f}, "10.000\n******\n"},
    {"(F6.1)", {1234.5f, -1234.5f}, "1234.5\n******\n"},
    {"(F24.20)", {0.1f}, "  0.10000000149011611938\n"},
    {"(F41.1)",
     {3.40282346638528859811704183484516925440e38f},
     "340282346638528859811704183484516925440.0\n"},
    {"(F3.1)", {1.0e-45f}, "0.0\n"},
    {"(F0.0, F2.0)", {1.0f, 1.0f}, "1.\n"},
    {"(F5.1)", {inf, -inf, nan}, "  Inf\n -Inf\n  NaN\n"},
    {"(F2.0, E2.1)", {inf, nan}, "****\n"},
    {"(F8)", {1.0f}, "", 6982},
    {"(F8.)", {1.0f}, "", 6982},
    {"(F)", {1.0f}, "", 6982},
    {"('a',F.2)", {1.0f}, "a", 6982},

    // Ew.d: "0.", d significant digits, the exponent in two digits.
    {"(E10.3)",
     {0.0f, -0.0f, 1.5f, -1.5f, 1000.0f, 0.001f},
     " 0.000E+00\n 0.000E+00\n 0.150E+01\n-0.150E+01\n 0.100E+04\n 0.100E-02\n"},
    {"(E8.1)", {0.25f, 9.5f, -0.96f, 0.05f}, " 0.3E+00\n 0.1E+02\n-0.1E+01\n 0.5E-01\n"},
    {"(E12.5)", {3.40282346638528859811704183484516925440e38f, 1.0e-45f}, " 0.34028E+39\n 0.14013E-44\n"},
    {"(E9.3)", {1.5f, -1.5f}, "0.150E+01\n*********\n"},
    {"(E5.1)", {inf}, "  Inf\n"},
    {"(E10)", {1.0f}, "", 6982},
    {"(E10.0)", {1.0f}, "", 6982},
    {"(I1,e)", {1, 1.0f}, "1", 6982},

    // A and Aw: the text whole, right-justified, or its first w characters.
    {"(A)", {"abc"sv, ""sv}, "abc\n\n"},
    {"(A5)", {"abc"sv, "abcdefg"sv, ""sv}, "  abc\nabcde\n     \n"},
    {"(A0,'|')", {"abc"sv}, "|\n"},
    {"(2a3)", {"a"sv, "bcde"sv, "f"sv}, "  abcd\n  f\n"},

    // nX places n blanks; / ends the record, n/ n of them.
    {"(I2,3X,I2)", {1, 2}, " 1    2\n"},
    {"(X,I1,x)", {5}, " 5 \n"},
    {"(I1/I1)", {1, 2}, "1\n2\n"},
    {"(I1,2/,I1)", {1, 2}, "1\n\n2\n"},
    {"(I1/)", {1, 2}, "1\n\n2\n\n"},
    {"(/)", {}, "\n\n"},
    {"(0X,I1)", {5}, "", 6994},
    {"(0/,I1)", {5}, "", 6994},
    {"(2(1X),I1)", {5}, "  5\n"},

    // Repeat counts and mixed items.
    {"(3F4.1)", {1.0f, 2.0f, 3.0f, 4.0f}, " 1.0 2.0 3.0\n 4.0\n"},
    {"(2(A,E9.2))", {"x"sv, 1.0f, "y"sv, 2.0f}, "x 0.10E+01y 0.20E+01\n"},
    {"('x=',F6.2,' n=',I3,1X,A)", {1.5f, 7, "ok"sv}, "x=  1.50 n=  7 ok\n"},
    // Items and no descriptor: nothing is placed before the error.
    {"('abc')", {5}, "", 6993},
    {"()", {5}, "", 6993},
    {"(2('x'))", {5}, "", 6993},
    // Groups that place nothing run once, whatever their counts.
    {"(2000000000(2000000000('')),I3)", {5}, "  5\n"},
    {"(I3,2000000000(2000000000('')))", {5}, "  5\n"},
    {"(2000000000(2000000000('')))", {5}, "", 6993},
};

// A format compiles to entries that stop at their one end or fault entry:
// nothing after a fault is compiled.
TEST(Format, CompilesToOneEndOrFaultEntryAtTheBack) {
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.format);
    compiled_format format;
    compile_format(c.format, format);
    ASSERT_FALSE(format.entries.empty());
    std::size_t ends = 0;
    for (const format_entry& entry : format.entries)
      if (entry.kind == format_entry_kind::end || entry.kind == format_entry_kind::fault) ++ends;
    EXPECT_EQ(ends, 1u);
    const format_entry_kind last = format.entries.back().kind;
    EXPECT_TRUE(last == format_entry_kind::end || last == format_entry_kind::fault);
  }
}

TEST(Format, RunsAgainstItems) {
  for (const format_case& c : cases) {
    SCOPED_TRACE("format " + c.format);
    compiled_format format;
    compile_format(c.format, format);
    std::string output;
    record_output out;
    out.direct_to(collect, &output);
    format_runner runner;
    runner.start(format);
    int number = 0;
    try {
      for (const item& i : c.items) {
        if (auto* n = std::get_if<std::int32_t>(&i))
          runner.integer(out, *n);
        else if (auto* x = std::get_if<float>(&i))
          runner.real(out, *x);
        else
          runner.text(out, std::get<std::string_view>(i));
      }
      runner.finish(out);
    } catch (const listio::detail::raised_condition& r) {
      number = static_cast<int>(r.code);
      output += out.placed();
    }
    EXPECT_EQ(number, c.raised);
    EXPECT_EQ(output, c.output);
  }
}

// A statement compiles its format once per record; the grown storage is reused.
TEST(Format, RecompilingReusesStorage) {
  compiled_format format;
  compile_format("('a long literal text',2(I4,'x'),I4)", format);
  const format_entry* entries = format.entries.data();
  const char* literals = format.literals.data();
  for (int i = 0; i < 3; ++i) {
    compile_format("('',I4)", format);
    EXPECT_EQ(format.entries.data(), entries);
    EXPECT_EQ(format.literals.data(), literals);
  }
  ASSERT_EQ(format.entries.size(), 3u);
  EXPECT_EQ(format.entries[0].kind, format_entry_kind::literal);
  EXPECT_EQ(format.entries[0].second, 0);
  EXPECT_EQ(format.entries[1].kind, format_entry_kind::integer);
  EXPECT_EQ(format.entries[1].first, 4);
  EXPECT_EQ(format.entries[1].second, 1);
  EXPECT_EQ(format.entries[2].kind, format_entry_kind::end);
}

}  // namespace
