// Conversion of list-directed value texts into integers and reals.
#pragma once

#include <cstdint>
#include <string_view>

#include "error_list.h"

namespace listio::detail {

// The outcome of a conversion: `ec` is error_code::none when the value was
// stored, and otherwise the run-time error, with the item left unchanged.
// `ptr` is where the conversion stopped: the end of the text when the whole
// of it was read (also for a value out of range), the Ctrl-Z that ended
// the digits of an integer, or the character that made the text invalid
// (the end of the text when it ends too early, as in 1e+).
struct conversion_result {
  const char* ptr;
  error_code ec;
};

// Integer value text [first, last): decimal or based form, stored as a
// 32-bit signed integer. Errors: integer_out_of_range, integer_bad_character,
// integer_second_hash, integer_bad_base.
conversion_result convert_integer(const char* first, const char* last, std::int32_t& out);

// Real value text [first, last), converted to the nearest double and then to
// the nearest 4-byte real. Errors: real_bad_text, real_out_of_range (beyond
// the double range), real_beyond_single.
conversion_result convert_real(const char* first, const char* last, float& out);

}  // namespace listio::detail
