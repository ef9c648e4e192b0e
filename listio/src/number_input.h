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
