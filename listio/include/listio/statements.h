// One call per statement: a typed layer over the statement operations.
//
//   listio::write(listio::default_output_unit, "niz ima ", 500, " clanova");
//   int status = listio::read(10, listio::catch_all, scratch);
//   listio::write_formatted(20, "('',I4)", prime);
//
// The items of a write statement are texts (anything that converts to
// std::string_view), std::int32_t, float, and listio::list or listio::table
// of std::int32_t or float. A read statement stores into std::int32_t and
// float variables and into std::span<std::int32_t>. Any other item is
// refused at compile time with a message that says what to convert it to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "listio/arrays.h"
#include "listio/io.h"

namespace listio {
namespace items {

template <class>
inline constexpr bool always_false = false;

template <class T>
inline constexpr bool is_character =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
    std::is_same_v<T, char32_t>;

template <class T>
inline constexpr bool is_text =
    std::is_convertible_v<const T&, std::string_view> && !std::is_null_pointer_v<T>;

template <class T>
struct is_listio_array : std::false_type {};
template <class Element>
struct is_listio_array<list<Element>> : std::true_type {};
template <class Element>
struct is_listio_array<table<Element>> : std::true_type {};

template <class T>
struct is_integer_span : std::false_type {};
template <std::size_t Extent>
struct is_integer_span<std::span<std::int32_t, Extent>> : std::true_type {};

#define LISTIO_WRITE_ITEMS                                                                             \
  " The items of listio::write and listio::write_formatted are texts (std::string_view, std::string, " \
  "const char*), std::int32_t, float, and listio::list or listio::table of std::int32_t or float."

#define LISTIO_READ_ITEMS                                                                                 \
  " The items of listio::read are std::int32_t and float variables and std::span<std::int32_t> views of " \
  "integers."

inline int put(std::string_view text) {
  return write_text(text.data(), static_cast<std::int32_t>(text.size()));
}
inline int put(std::int32_t value) { return write_integer(value); }
inline int put(float value) { return write_real(value); }

// Arrays in storage order (column by column for a table); the first nonzero
// item status ends the items, as a program testing every call does.
template <class Element>
int put(const list<Element>& values) {
  for (std::int32_t i = 1; i <= values.size(); ++i)
    if (int status = put(values(i))) return status;
  return 0;
}
template <class Element>
int put(const table<Element>& values) {
  for (std::int32_t j = 1; j <= values.columns(); ++j)
    for (std::int32_t i = 1; i <= values.rows(); ++i)
      if (int status = put(values(i, j))) return status;
  return 0;
}

// One write item, or the reason it is none.
template <class T>
int put_item(const T& value) {
  if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || is_listio_array<T>::value) {
    return put(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    static_assert(always_false<T>,
                  "listio::write: a bool is no item (true would show as 1); write a text, or an std::int32_t "
                  "such as flag ? 1 : 0." LISTIO_WRITE_ITEMS);
    return 0;
  } else if constexpr (is_character<T>) {
    static_assert(always_false<T>,
                  "listio::write: a character is no item ('x' would show as 120); write it as a text, "
                  "std::string_view(&c, 1), or convert its code to std::int32_t." LISTIO_WRITE_ITEMS);
    return 0;
  } else if constexpr (std::is_floating_point_v<T>) {
    static_assert(always_false<T>,
                  "listio::write: reals are written as 4-byte reals; convert to float, "
                  "static_cast<float>(value)." LISTIO_WRITE_ITEMS);
    return 0;
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(always_false<T>,
                  "listio::write: integers are written as 32-bit integers; convert to std::int32_t, "
                  "static_cast<std::int32_t>(value), after checking its range." LISTIO_WRITE_ITEMS);
    return 0;
  } else if constexpr (is_text<T>) {
    return put(std::string_view(value));
  } else {
    static_assert(always_false<T>, "listio::write: this type is no item." LISTIO_WRITE_ITEMS);
    return 0;
  }
}

inline int get(std::int32_t& item) { return read_integer(&item); }
inline int get(float& item) { return read_real(&item); }
inline int get(std::span<std::int32_t> values) {
  for (std::int32_t& item : values)
    if (int status = read_integer(&item)) return status;
  return 0;
}

// One read item, or the reason it is none. `Item` is deduced from a
// forwarding reference: an lvalue reference for a variable, a plain type for
// a value or a temporary.
template <class Item>
int get_item(Item&& item) {
  using T = std::remove_cvref_t<Item>;
  if constexpr (is_integer_span<T>::value) {
    return get(std::span<std::int32_t>(item));  // a view: the integers it shows are stored into
  } else if constexpr (!std::is_same_v<T, std::int32_t> && !std::is_same_v<T, float>) {
    if constexpr (std::is_floating_point_v<T>) {
      static_assert(
          always_false<T>,
          "listio::read: reals are read as 4-byte reals; read into a float and convert." LISTIO_READ_ITEMS);
    } else if constexpr (std::is_integral_v<T>) {
      static_assert(always_false<T>,
                    "listio::read: integers are read as 32-bit integers; read into an std::int32_t and "
                    "convert." LISTIO_READ_ITEMS);
    } else if constexpr (is_listio_array<T>::value) {
      static_assert(always_false<T>,
                    "listio::read: a list or table is read element by element, as in "
                    "listio::read(unit, flags, values(i))." LISTIO_READ_ITEMS);
    } else {
      static_assert(always_false<T>, "listio::read: this type is no item." LISTIO_READ_ITEMS);
    }
    return 0;
  } else if constexpr (!std::is_lvalue_reference_v<Item>) {
    static_assert(
        always_false<T>,
        "listio::read: an item must be a variable to store the value in, not a value or a temporary "
        "(the value read would be lost)." LISTIO_READ_ITEMS);
    return 0;
  } else if constexpr (std::is_const_v<std::remove_reference_t<Item>>) {
    static_assert(always_false<T>,
                  "listio::read: an item is const; the value read cannot be stored in it." LISTIO_READ_ITEMS);
    return 0;
  } else {
    return get(item);
  }
}

#undef LISTIO_WRITE_ITEMS
#undef LISTIO_READ_ITEMS

}  // namespace items

// Connects a unit to a file by name.
inline int open(std::int32_t unit, std::string_view name) {
  return open_unit(unit, name.data(), static_cast<std::int32_t>(name.size()));
}

// A list-directed write statement. Returns the first nonzero status of its
// items, or else that of its end.
template <class... Items>
int write(std::int32_t unit, const Items&... values) {
  begin_write(unit);
  int status = 0;
  ((status = status ? status : items::put_item(values)), ...);
  int ended = end_write();
  return status ? status : ended;
}

// A formatted write statement; the format runs up to its terminating zero.
template <class... Items>
int write_formatted(std::int32_t unit, const char* format, const Items&... values) {
  begin_write(unit, format, -1);
  int status = 0;
  ((status = status ? status : items::put_item(values)), ...);
  int ended = end_write();
  return status ? status : ended;
}

// A list-directed read statement. Returns the first nonzero status, and
// leaves the statement there, as a program testing every call does.
template <class... Items>
int read(std::int32_t unit, int catch_flags, Items&&... values) {
  if (int status = begin_read(unit, catch_flags)) return status;
  int status = 0;
  ((status = status ? status : items::get_item(static_cast<Items&&>(values))), ...);
  if (status) return status;
  return end_read();
}

}  // namespace listio
