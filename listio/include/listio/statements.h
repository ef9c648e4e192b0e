// One call per statement: a typed layer over the statement operations.
//
//   listio::write(listio::default_output_unit, "niz ima ", 500, " clanova");
//   int status = listio::read(10, listio::catch_all, scratch);
//   listio::read(10, listio::catch_none, values);  // every element of a list
//   listio::write_formatted(20, "('',I4)", prime);
//
// The items of a write statement are texts (anything that converts to
// std::string_view), std::int32_t, float, and listio::list, listio::table
// or std::span (const or not) of std::int32_t or float. A read statement
// stores into std::int32_t and float variables, and into every element of a
// listio::list or listio::table of them or of a std::span<std::int32_t> or
// std::span<float>, taking the values across records as one statement
// does. Any other item is refused at compile time with a message that says
// what to convert it to.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "listio/arrays.h"
#include "listio/io.h"

#if LISTIO_CXX20
namespace listio {
namespace items {

template <class...>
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
inline constexpr bool is_element = std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>;

template <class T>
struct is_element_span : std::false_type {};
template <class Element, std::size_t Extent>
struct is_element_span<std::span<Element, Extent>>
    : std::bool_constant<is_element<std::remove_cv_t<Element>>> {};

template <class T>
inline constexpr bool is_read_item = is_element<T> || is_listio_array<T>::value;

template <class T>
inline constexpr bool is_contiguous_elements =
    std::is_convertible_v<T&, std::span<std::int32_t>> || std::is_convertible_v<T&, std::span<float>>;

template <class T>
inline constexpr bool is_contiguous_written_elements =
    std::is_convertible_v<const T&, std::span<const std::int32_t>> ||
    std::is_convertible_v<const T&, std::span<const float>>;

#define LISTIO_WRITE_ITEMS                                                                               \
  " The items of listio::write and listio::write_formatted are texts (std::string_view, std::string, "   \
  "const char*), std::int32_t, float, and listio::list or listio::table of std::int32_t or float, or a " \
  "std::span of them (const or not)."

#define LISTIO_READ_ITEMS                                                                               \
  " The items of listio::read are std::int32_t and float variables, and whole arrays read in one "      \
  "statement: listio::list and listio::table of std::int32_t or float, and std::span<std::int32_t> or " \
  "std::span<float> views, as in listio::read(unit, flags, values)."

template <class Element>
inline constexpr item_kind kind_of =
    std::is_same_v<std::remove_cv_t<Element>, float> ? item_kind::reals : item_kind::integers;

// A scalar by its own call; the elements of an array, in storage order
// (column by column for a table), by one.
inline int put(std::string_view text) {
  if (text.size() > INT32_MAX) {  // longer than write_text takes
    const write_item item{item_kind::text, text.data(), text.size()};
    return write_items(&item, 1);
  }
  return write_text(text.data(), static_cast<std::int32_t>(text.size()));
}
inline int put(std::int32_t value) { return write_integer(value); }
inline int put(float value) { return write_real(value); }
template <class Element>
int put(std::span<const Element> values) {
  const write_item item{kind_of<Element>, values.data(), values.size()};
  return write_items(&item, 1);
}

// One write item, or the reason it is none.
template <class T>
int put_item(const T& value) {
  if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>) {
    return put(value);
  } else if constexpr (is_listio_array<T>::value) {
    return put(value.span());
  } else if constexpr (is_element_span<T>::value) {
    using Element = std::remove_cv_t<typename T::element_type>;
    return put(std::span<const Element>(value.data(), value.size()));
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
  } else if constexpr (is_contiguous_written_elements<T>) {
    static_assert(always_false<T>,
                  "listio::write: a container is written whole through a view of it, "
                  "listio::write(unit, std::span(values))." LISTIO_WRITE_ITEMS);
    return 0;
  } else {
    static_assert(always_false<T>, "listio::write: this type is no item." LISTIO_WRITE_ITEMS);
    return 0;
  }
}

// A write statement whose items are texts and numbers, with no two texts
// together and at most two numbers, is passed whole (write_record), so
// that its record is laid out at once. A text whose conversion may throw
// goes item by item, where the statement guard ends the statement.
enum class record_part { text, number, other };

template <class T>
inline constexpr record_part part_of =
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ? record_part::number
    : is_text<T> && !is_listio_array<T>::value && !is_element_span<T>::value &&
            (std::is_pointer_v<std::decay_t<T>> || std::is_nothrow_convertible_v<const T&, std::string_view>)
        ? record_part::text
        : record_part::other;

template <class... Items>
struct whole_record {
  // The parts in order, after a number: a text may come first.
  static constexpr std::array<record_part, sizeof...(Items) + 1> parts{record_part::number,
                                                                       part_of<Items>...};
  static constexpr std::size_t item_count = sizeof...(Items);
  static constexpr std::size_t numbers = ((part_of<Items> == record_part::number ? 1 : 0) + ... + 0);

  static constexpr bool passed_whole() {
    for (std::size_t k = 1; k <= item_count; ++k)
      if (parts[k] == record_part::other ||
          (parts[k] == record_part::text && parts[k - 1] == record_part::text))
        return false;
    return numbers <= 2;
  }

  // The item of the number after `slot` texts.
  static constexpr std::size_t number_item(std::size_t slot) {
    std::size_t seen = 0;
    for (std::size_t k = 0; k < item_count; ++k)
      if (parts[k + 1] == record_part::number && seen++ == slot) return k;
    return item_count;
  }

  // The item of the text before that number (or after the last one), or
  // item_count when there is none.
  static constexpr std::size_t text_item(std::size_t slot) {
    std::size_t seen = 0;
    for (std::size_t k = 0; k < item_count; ++k) {
      if (parts[k + 1] == record_part::number) {
        if (seen++ == slot) break;
      } else if (seen == slot) {
        return k;
      }
    }
    return item_count;
  }
};

template <class Record, std::size_t Slot, class Values>
std::string_view text_at(const Values& values) {
  constexpr std::size_t item = Record::text_item(Slot);
  if constexpr (item == Record::item_count)
    return {};
  else
    return std::string_view(std::get<item>(values));
}

template <class Record, std::size_t Slot, class Values>
const auto& number_at(const Values& values) {
  return std::get<Record::number_item(Slot)>(values);
}

template <class... Items>
int write_whole_record(std::int32_t unit, const Items&... items) {
  using record = whole_record<Items...>;
  const std::tuple<const Items&...> values(items...);
  if constexpr (record::numbers == 0) {
    return write_record(unit, text_at<record, 0>(values));
  } else if constexpr (record::numbers == 1) {
    return write_record(unit, text_at<record, 0>(values), number_at<record, 0>(values),
                        text_at<record, 1>(values));
  } else {
    return write_record(unit, text_at<record, 0>(values), number_at<record, 0>(values),
                        text_at<record, 1>(values), number_at<record, 1>(values), text_at<record, 2>(values));
  }
}

inline int get(std::int32_t& item) { return read_integer(&item); }
inline int get(float& item) { return read_real(&item); }
template <class Element>
int get(std::span<Element> values) {
  for (Element& item : values)
    if (int status = get(item)) return status;
  return 0;
}

// One read item, or the reason it is none. `Item` is deduced from a
// forwarding reference: an lvalue reference for a variable, a plain type for
// a value or a temporary.
template <class Item>
int get_item(Item&& item) {
  using T = std::remove_cvref_t<Item>;
  if constexpr (is_element_span<T>::value) {
    if constexpr (std::is_const_v<typename T::element_type>) {
      static_assert(always_false<T>,
                    "listio::read: the elements of the span are const; the values read cannot be stored in "
                    "them." LISTIO_READ_ITEMS);
      return 0;
    } else {
      return get(std::span<typename T::element_type>(item));  // a view: the elements it shows are stored into
    }
  } else if constexpr (!is_read_item<T>) {
    if constexpr (std::is_floating_point_v<T>) {
      static_assert(
          always_false<T>,
          "listio::read: reals are read as 4-byte reals; read into a float and convert." LISTIO_READ_ITEMS);
    } else if constexpr (std::is_integral_v<T>) {
      static_assert(always_false<T>,
                    "listio::read: integers are read as 32-bit integers; read into an std::int32_t and "
                    "convert." LISTIO_READ_ITEMS);
    } else if constexpr (is_contiguous_elements<T>) {
      static_assert(always_false<T>,
                    "listio::read: a container is read whole through a view of it, "
                    "listio::read(unit, flags, std::span(values))." LISTIO_READ_ITEMS);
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
  } else if constexpr (is_listio_array<T>::value) {
    return get(item.span());
  } else {
    return get(item);
  }
}

// A statement of one to three variables of `Element`, read by one call of
// the library planned for it.
template <class Element, class... Items>
inline constexpr bool is_scalar_statement = sizeof...(Items) >= 1 && sizeof...(Items) <= 3 &&
                                            (std::is_same_v<Items, Element&> && ...);

// The calls through which a memory unit reaches a std::string. A record
// is appended whole or not at all: the room for it is reserved first.
inline memory_text string_text(std::string& text) {
  return {&text, [](const void* t) -> std::string_view { return *static_cast<const std::string*>(t); },
          [](void* t, const char* bytes, std::size_t length) {
            std::string& s = *static_cast<std::string*>(t);
            s.reserve(s.size() + length + 1);
            s.append(bytes, length);
            s.push_back('\n');
          },
          [](void* t, std::size_t length) { static_cast<std::string*>(t)->resize(length); }};
}

#undef LISTIO_WRITE_ITEMS
#undef LISTIO_READ_ITEMS

// Ends the statement when the program's own code throws out of an item (a
// text's conversion), so that the exception goes on unchanged and the next
// statement finds none in progress. Dismissed before the statement's end.
class statement_guard {
 public:
  statement_guard() = default;
  statement_guard(const statement_guard&) = delete;
  statement_guard& operator=(const statement_guard&) = delete;
  ~statement_guard() {
    if (!dismissed_) abandon_statement();
  }
  void dismiss() noexcept { dismissed_ = true; }

 private:
  bool dismissed_ = false;
};

}  // namespace items

// Connects a unit to a file by name.
inline int open(std::int32_t unit, std::string_view name) {
  return open_unit(unit, name.data(), static_cast<std::int32_t>(name.size()));
}

// Connects a unit to the caller's string (open_memory_unit), which the
// caller keeps alive until close or the end of the run; the string is
// never copied.
inline int open_memory(std::int32_t unit, std::string& text) {
  return open_memory_unit(unit, items::string_text(text));
}

// Hands the unit's complete records over to the system (flush_unit).
inline int flush(std::int32_t unit) { return flush_unit(unit); }

// Writes out and closes the unit's file (close_unit).
inline int close(std::int32_t unit) { return close_unit(unit); }

// A list-directed write statement. Returns the status of its end, which is
// the first nonzero status of its calls: a write statement catches nothing,
// so its status becomes nonzero only at its begin (after the end of the
// run), and then every further call returns it.
template <class... Items>
int write(std::int32_t unit, const Items&... values) {
  if constexpr (items::whole_record<Items...>::passed_whole())
    return items::write_whole_record(unit, values...);
  begin_write(unit);
  items::statement_guard guard;
  (static_cast<void>(items::put_item(values)), ...);
  guard.dismiss();
  return end_write();
}

// A formatted write statement.
template <class... Items>
int write_formatted(std::int32_t unit, std::string_view format, const Items&... values) {
  begin_write(unit, format.data(), static_cast<std::int32_t>(format.size()));
  items::statement_guard guard;
  (static_cast<void>(items::put_item(values)), ...);
  guard.dismiss();
  return end_write();
}

// A list-directed read statement. Returns the first nonzero status, and
// leaves the statement there, as a program testing every call does. One to
// three variables of one type are read by one call planned for them.
template <class... Items>
int read(std::int32_t unit, catch_set catch_flags, Items&&... values) {
  if constexpr (items::is_scalar_statement<std::int32_t, Items...>) {
    return read_integers(unit, catch_flags, &values...);
  } else if constexpr (items::is_scalar_statement<float, Items...>) {
    return read_reals(unit, catch_flags, &values...);
  } else {
    if (int status = begin_read(unit, catch_flags)) return status;
    int status = 0;
    ((status = status ? status : items::get_item(static_cast<Items&&>(values))), ...);
    if (status) return status;
    return end_read();
  }
}

// An int in the place of the catch flags: refused, since a variable meant as
// the first item would be taken as the flags and nothing read.
template <class... Items>
int read(std::int32_t, int, Items&&...) {
  static_assert(
      items::always_false<Items...>,
      "listio::read(unit, flags, items...): the flags are listio::catch_none, catch_end, catch_eor, "
      "catch_error, catch_value, catch_all or their sums, not an int; to read into a variable n, write "
      "listio::read(unit, listio::catch_none, n).");
  return 0;
}

}  // namespace listio

#endif  // LISTIO_CXX20
