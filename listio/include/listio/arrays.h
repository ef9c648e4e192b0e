// Arrays sized at run time, and scratch temporaries.
//
// A program keeps one array_descriptor per array; the library obtains the
// storage, which lives until the end of the run. Elements are stored in
// column-major order: the first subscript varies fastest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "listio/export.h"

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

// One-dimensional scratch storage of 4-byte elements (6763 when not available).
LISTIO_API void create_temporary(array_descriptor& temporary, std::int32_t rank, const std::int32_t* extents);
LISTIO_API void release_temporary(array_descriptor& temporary);

// The element types of lists and tables: the ones read and write statements
// take. Storage comes cleared and is never constructed or destroyed, so a
// zero-filled block must be a valid array of them.
template <class Element>
inline constexpr bool is_array_element =
    std::is_same_v<Element, std::int32_t> || std::is_same_v<Element, float>;

// Typed access with subscripts counted from the lower bounds.
template <class Element>
class list {
  static_assert(is_array_element<Element>,
                "listio::list holds std::int32_t or float elements: its storage is obtained cleared and its "
                "elements are never constructed; keep other types in a std::vector");

 public:
  void allocate(std::int32_t size) {
    array_bounds bounds{1, size};
    allocate_array(descriptor_, 1, &bounds, static_cast<std::int32_t>(sizeof(Element)));
  }
  Element& operator()(std::int32_t i) const {
    return static_cast<Element*>(descriptor_.base)[static_cast<std::ptrdiff_t>(i) + descriptor_.offset];
  }
  std::int32_t size() const { return descriptor_.dimension[0].extent; }
  const array_descriptor& descriptor() const { return descriptor_; }

 private:
  array_descriptor descriptor_{};
};

template <class Element>
class table {
  static_assert(is_array_element<Element>,
                "listio::table holds std::int32_t or float elements: its storage is obtained cleared and its "
                "elements are never constructed; keep other types in a std::vector");

 public:
  void allocate(std::int32_t rows, std::int32_t columns) {
    array_bounds bounds[2] = {{1, rows}, {1, columns}};
    allocate_array(descriptor_, 2, bounds, static_cast<std::int32_t>(sizeof(Element)));
  }
  Element& operator()(std::int32_t i, std::int32_t j) const {
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) +
                        static_cast<std::ptrdiff_t>(j) * descriptor_.dimension[1].stride + descriptor_.offset;
    return static_cast<Element*>(descriptor_.base)[at];
  }
  std::int32_t rows() const { return descriptor_.dimension[0].extent; }
  std::int32_t columns() const { return descriptor_.dimension[1].extent; }
  const array_descriptor& descriptor() const { return descriptor_; }

 private:
  array_descriptor descriptor_{};
};

}  // namespace listio
