// The message table, expanded from the error list.
#include <algorithm>
#include <iterator>

#include "error_list.h"

#include "listio/io.h"

namespace listio::detail {
namespace {

struct message {
  std::int32_t number;
  std::string_view text;
};

constexpr message messages[] = {
#define LISTIO_MESSAGE(number, name, text) {number, text},
    LISTIO_ERRORS(LISTIO_MESSAGE)
#undef LISTIO_MESSAGE
};

// Strictly ascending, so a duplicate number fails the build as well as a misplaced one; the binary
// search in message_text relies on this order.
consteval bool sorted_by_number() {
  for (std::size_t i = 1; i < std::size(messages); ++i)
    if (messages[i - 1].number >= messages[i].number) return false;
  return true;
}
static_assert(sorted_by_number(), "the error list is kept in ascending order of numbers");

}  // namespace

std::string_view message_text(std::int32_t number) {
  auto found = std::lower_bound(std::begin(messages), std::end(messages), number,
                                [](const message& m, std::int32_t n) { return m.number < n; });
  // lower_bound stops at the first number not below the one sought, so 6105 lands on 6207; without
  // the equality test it would get that entry's text.
  if (found != std::end(messages) && found->number == number) return found->text;
  return {};
}

#define LISTIO_MATH_MESSAGE(number, name, text) \
  case (number): return text;
std::string_view math_message_text(std::int32_t number) {
  // Kept apart from the table because numbers overlap: 6101 is a bad integer character there, an
  // invalid operation here.
  switch (number) {
    LISTIO_MATH_ERRORS(LISTIO_MATH_MESSAGE)
    default: return "floating-point error";
  }
}
#undef LISTIO_MATH_MESSAGE

}  // namespace listio::detail

std::string_view listio::message_text(int number) { return detail::message_text(number); }
