// Whole-file reads and writes by plain system calls, and bytes made visible
// for assertion and finding messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace support {

// All of `bytes` to `fd`, going on after interruptions and partial writes.
// False at the first write that fails or takes nothing.
bool write_all(int fd, std::string_view bytes);

// The bytes of the file at `path`; nothing when it cannot be opened or read.
// A symbolic link is not followed.
std::optional<std::string> read_file(const std::string& path);

// Creates or replaces the file at `path` (mode 0644) with `bytes`; the
// directories on the way are created. False when any step fails.
bool write_file(const std::string& path, std::string_view bytes);

// The bytes in double quotes, with \r, \n, \t, \\, \" and every other
// control or non-ASCII byte as \xNN; at most `limit` bytes, then "...".
std::string show(std::string_view bytes, std::size_t limit = std::string_view::npos);

}  // namespace support
