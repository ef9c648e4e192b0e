// Character codes and classes that input and output share.
#pragma once

namespace listio::detail {

// Typed on a console, it ends the console's input.
inline constexpr char ctrl_z = 26;

constexpr bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace listio::detail
