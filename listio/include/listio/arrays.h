// Arrays sized at run time, and scratch temporaries.
//
// A program keeps one array_descriptor per array; the library obtains the
// storage. Elements are stored in column-major order: the first subscript
// varies fastest. listio::list and listio::table own their descriptor and
// its storage, which they free when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "listio/export.h"

#if LISTIO_CXX20
namespace listio {

struct array_dimension {
  std::int32_t extent;       // upper - lower + 1, or 0 when upper < lower
  std::int32_t stride;       // in elements
  std::int32_t lower_bound;  // 1 for an empty dimension
};

inline constexpr std::uint16_t array_allocated = 1;

struct array_descriptor {
  void* base;
  std::int32_t offset;  // added to the subscripts: minus the sum of lower bound times stride
  std::uint16_t flags;  // array_allocated once storage is obtained
  std::int32_t rank;
  array_dimension dimension[2];
};

struct array_bounds {
  std::int32_t lower;
  std::int32_t upper;
};

// Sets the descriptor up for `rank` (1 or 2) dimensions and obtains cleared
// storage. Raises 6316 when the array is already allocated and 6772 when
// the storage is not available. Returns the base.
LISTIO_API void* allocate_array(array_descriptor& array, std::int32_t rank, const array_bounds* bounds,
                                std::int32_t element_size);

// Frees the storage of an allocated array and clears its descriptor (not
// allocated again). Nothing happens to a descriptor that is not allocated.
LISTIO_API void release_array(array_descriptor& array) noexcept;

// Reports an element access outside an array's extents, or to an array not
// allocated (6317, general kind), and ends the run.
[[noreturn]] LISTIO_API void report_element_outside_array();

// One-dimensional scratch storage of 4-byte elements (6763 when not available).
LISTIO_API void create_temporary(array_descriptor& temporary, std::int32_t rank, const std::int32_t* extents);
LISTIO_API void release_temporary(array_descriptor& temporary);

// The element types of lists and tables: the ones read and write statements
// take. Storage comes cleared and is never constructed or destroyed, so a
// zero-filled block must be a valid array of them.
template <class Element>
inline constexpr bool is_array_element =
    std::is_same_v<Element, std::int32_t> || std::is_same_v<Element, float>;

// The storage of a list or table: owned, freed when destroyed, moved but
// never copied (two owners would free it twice).
class owned_array {
 public:
  owned_array() = default;
  owned_array(const owned_array&) = delete;
  owned_array& operator=(const owned_array&) = delete;
  owned_array(owned_array&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = {}; }
  owned_array& operator=(owned_array&& other) noexcept {
    if (this != &other) {
      release_array(descriptor_);
      descriptor_ = other.descriptor_;
      other.descriptor_ = {};
    }
    return *this;
  }
  ~owned_array() { release_array(descriptor_); }

  const array_descriptor& descriptor() const { return descriptor_; }

 protected:
  // The place of subscript `i` along dimension `d` counted from 0, after
  // checking that it lies inside the extent; an array not allocated has
  // extents of 0. Lists and tables have lower bounds of 1.
  std::size_t checked_place(int d, std::int32_t i) const {
    const std::uint32_t place = static_cast<std::uint32_t>(i) - 1u;
    if (place >= static_cast<std::uint32_t>(descriptor_.dimension[d].extent)) [[unlikely]]
      report_element_outside_array();
    return place;
  }
  std::size_t element_count() const {
    std::size_t count = 1;
    for (std::int32_t d = 0; d < descriptor_.rank; ++d)
      count *= static_cast<std::size_t>(descriptor_.dimension[d].extent);
    return descriptor_.rank > 0 ? count : 0;
  }

  array_descriptor descriptor_{};
};

// The elements of a list or a table, in storage order: data() to end().
template <class Element>
class owned_elements : public owned_array {
 public:
  Element* data() { return static_cast<Element*>(descriptor_.base); }
  const Element* data() const { return static_cast<const Element*>(descriptor_.base); }
  Element* begin() { return data(); }
  Element* end() { return data() + element_count(); }
  const Element* begin() const { return data(); }
  const Element* end() const { return data() + element_count(); }
  std::span<Element> span() { return {data(), element_count()}; }
  std::span<const Element> span() const { return {data(), element_count()}; }
};

// A one-dimensional array with subscripts 1 to extent().
template <class Element>
class list : public owned_elements<Element> {
  static_assert(is_array_element<Element>,
                "listio::list holds std::int32_t or float elements: its storage is obtained cleared and its "
                "elements are never constructed; keep other types in a std::vector");

 public:
  list() = default;
  list(const list&) = delete;  // one owner of the storage: move it instead
  list& operator=(const list&) = delete;
  list(list&&) noexcept = default;
  list& operator=(list&&) noexcept = default;
  ~list() = default;

  void allocate(std::int32_t size) {
    array_bounds bounds{1, size};
    allocate_array(this->descriptor_, 1, &bounds, static_cast<std::int32_t>(sizeof(Element)));
  }
  Element& operator()(std::int32_t i) { return this->data()[this->checked_place(0, i)]; }
  const Element& operator()(std::int32_t i) const { return this->data()[this->checked_place(0, i)]; }
  std::int32_t extent() const { return this->descriptor_.dimension[0].extent; }
  // Still the extent, as before; in the next release size() becomes the
  // element count, a std::size_t, as table::size() is. Arithmetic on the
  // signed extent would change under callers silently, so the old meaning
  // stays until then and warns.
  [[deprecated(
      "list::size() is the int32_t extent: use extent(); size() becomes the std::size_t element "
      "count in the next release")]] std::int32_t
  size() const {
    return extent();
  }
};

// A two-dimensional array with subscripts 1 to rows() and 1 to columns();
// its elements in storage order, column by column, are data() to data() +
// size().
template <class Element>
class table : public owned_elements<Element> {
  static_assert(is_array_element<Element>,
                "listio::table holds std::int32_t or float elements: its storage is obtained cleared and its "
                "elements are never constructed; keep other types in a std::vector");

 public:
  table() = default;
  table(const table&) = delete;  // one owner of the storage: move it instead
  table& operator=(const table&) = delete;
  table(table&&) noexcept = default;
  table& operator=(table&&) noexcept = default;
  ~table() = default;

  void allocate(std::int32_t rows, std::int32_t columns) {
    array_bounds bounds[2] = {{1, rows}, {1, columns}};
    allocate_array(this->descriptor_, 2, bounds, static_cast<std::int32_t>(sizeof(Element)));
  }
  Element& operator()(std::int32_t i, std::int32_t j) { return this->data()[place(i, j)]; }
  const Element& operator()(std::int32_t i, std::int32_t j) const { return this->data()[place(i, j)]; }
  std::int32_t rows() const { return this->descriptor_.dimension[0].extent; }
  std::int32_t columns() const { return this->descriptor_.dimension[1].extent; }
  std::size_t size() const { return this->element_count(); }

 private:
  std::size_t place(std::int32_t i, std::int32_t j) const {
    return this->checked_place(0, i) + this->checked_place(1, j) * static_cast<std::size_t>(rows());
  }
};

}  // namespace listio

#endif  // LISTIO_CXX20
