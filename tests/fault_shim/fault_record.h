// What the fault shim (fault_shim.cpp) records of a run, in a file it maps
// shared: the calls of every class in order, and whether the planned one
// was reached. The sweep maps the same file after the run.
#pragma once

#include <cstdint>

namespace fault_shim {

enum class call_class : std::uint8_t {
  none,
  open,
  read,
  write,
  close,
  seek,
  truncate,
  identity,  // fstat, stat and their kin
  poll,
  duplicate,  // dup2, dup3
  malloc,     // malloc, calloc, realloc and the aligned ones
};
inline constexpr int class_count = 11;

inline constexpr int name_size = 32;
inline constexpr std::uint32_t most_entries = 1 << 16;

struct call_entry {
  call_class kind;
  char detail;  // identity: 'f' for a handle, 's' for a path; poll: 'r' or 'w'
  std::int32_t fd;
  char name[name_size];  // the file's name as opened, "CON" for 0 to 2
};

struct record {
  std::uint64_t counts[class_count];
  std::uint32_t faulted;  // the planned call was reached and misbehaved
  std::uint32_t entries_used;
  call_entry entries[most_entries];
};

}  // namespace fault_shim
