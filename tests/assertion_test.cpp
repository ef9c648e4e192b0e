// In a checked build a broken invariant ends the process at once, after one
// line on standard error that names the expression, its file and its line.
#include <cstdint>

#include <gtest/gtest.h>

#include "listio/statements.h"
#include "statement.h"
#include "wide_arithmetic.h"

namespace {

TEST(Assertion, TheLineNamesTheExpressionItsFileAndItsLine) {
#if defined(LISTIO_CHECKED)
  volatile int count = 128;  // not known to the compiler
  EXPECT_DEATH(listio::detail::shift_right(listio::detail::uint128{1, 1}, count),
               "wide_arithmetic\\.h:[0-9]+: listio assertion failed: count >= 0 && count < 128\n");
#else
  GTEST_SKIP() << "assertions are checked in Debug and sanitizer builds";
#endif
}

// The statement protocol: a statement this thread holds has status 0 (a
// caught condition gives the statement back), and only a held statement
// is finished as held.
TEST(Assertion, TheStatementProtocolIsChecked) {
#if defined(LISTIO_CHECKED)
  const struct {
    const char* what;
    void (*broken)();
    const char* line;
  } cases[] = {
      {"an item of a held statement with a status",
       [] {
         listio::begin_write(listio::default_output_unit);
         listio::detail::the_statement.status = 6501;
         listio::write_integer(1);
       },
       "statement\\.h:[0-9]+: listio assertion failed: the_statement\\.status == 0 \\|\\| "
       "ending_elsewhere\\(\\)\n"},
      {"a statement not held finished as held",
       [] { static_cast<void>(listio::detail::finish_held_statement()); },
       "statement\\.h:[0-9]+: listio assertion failed: this_thread_holds_statement\n"},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.broken(), c.line) << c.what;
#else
  GTEST_SKIP() << "assertions are checked in Debug and sanitizer builds";
#endif
}

}  // namespace
