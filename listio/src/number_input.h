// Conversion of list-directed value texts into integers and reals.
#pragma once

#include <cstdint>
#include <string_view>

namespace listio::detail {

// Each returns 0 and stores the value, or returns a run-time error number
// and leaves `out` unchanged.
int convert_integer(std::string_view text, std::int32_t& out);
int convert_real(std::string_view text, float& out);

}  // namespace listio::detail

#include "error_list.h"

namespace listio::detail {

struct conversion_result {
  const char* ptr;
  error_code ec;
};

inline conversion_result convert_integer(const char* first, const char* last, std::int32_t& out) {
  int e = convert_integer(std::string_view(first, static_cast<std::size_t>(last - first)), out);
  return {e ? first : last, static_cast<error_code>(e)};
}
inline conversion_result convert_real(const char* first, const char* last, float& out) {
  int e = convert_real(std::string_view(first, static_cast<std::size_t>(last - first)), out);
  return {e ? first : last, static_cast<error_code>(e)};
}

}  // namespace listio::detail
