// One call per statement: a typed layer over the statement operations.
//
//   listio::write(listio::default_output_unit, "niz ima ", 500, " clanova");
//   int status = listio::read(10, -1, scratch);
//   listio::write_formatted(20, "('',I4)", prime);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "listio/arrays.h"
#include "listio/io.h"

namespace listio {
namespace items {

inline int put(std::string_view text) { return write_text(text.data(), static_cast<std::int32_t>(text.size())); }
inline int put(std::int32_t value) { return write_integer(value); }
inline int put(float value) { return write_real(value); }
inline int put(const list<float>& values) {
  for (std::int32_t i = 1; i <= values.size(); ++i) write_real(values(i));
  return 0;
}
inline int put(const table<float>& values) {  // column-major, as stored
  for (std::int32_t j = 1; j <= values.columns(); ++j)
    for (std::int32_t i = 1; i <= values.rows(); ++i) write_real(values(i, j));
  return 0;
}

inline int get(std::int32_t& item) { return read_integer(&item); }
inline int get(float& item) { return read_real(&item); }
inline int get(std::span<std::int32_t> values) {
  for (std::int32_t& item : values)
    if (int status = read_integer(&item)) return status;
  return 0;
}

}  // namespace items

// Connects a unit to a file by name.
inline int open(std::int32_t unit, std::string_view name) {
  return open_unit(unit, name.data(), static_cast<std::int32_t>(name.size()));
}

// A list-directed write statement.
template <class... Items>
int write(std::int32_t unit, const Items&... values) {
  begin_write(unit);
  (items::put(values), ...);
  return end_write();
}

// A formatted write statement; the format runs up to its terminating zero.
template <class... Items>
int write_formatted(std::int32_t unit, const char* format, const Items&... values) {
  begin_write(unit, format, -1);
  (items::put(values), ...);
  return end_write();
}

// A list-directed read statement. Returns the first nonzero status, and
// leaves the statement there, as a program testing every call does.
template <class... Items>
int read(std::int32_t unit, int catch_flags, Items&&... values) {
  if (int status = begin_read(unit, catch_flags)) return status;
  int status = 0;
  ((status = status ? status : items::get(values)), ...);
  if (status) return status;
  return end_read();
}

}  // namespace listio
