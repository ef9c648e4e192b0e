// Formatted output: format texts run against items, observed as the records
// handed out and the run-time error raised.
#include <gtest/gtest.h>

#include <cstdint>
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
    {"(A4)", {5}, "", 6992},
    {"('x',2f8.2)", {5}, "x", 6992},
    {"(I3,'x',A4)", {5}, "  5x", 6992},
    {"(I3,A4", {5}, "  5", 6992},
    {"(I4,~)", {5}, "   5", 6989},
    {"(I3.99999999999)", {5}, "", 6991},
    {"(I3)", {1.5f}, "", 6207},
    {"('a',I3)", {"ab"sv}, "a", 6207},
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
        else
          runner.other_item(out);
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
