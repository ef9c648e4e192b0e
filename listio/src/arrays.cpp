#include "listio/arrays.h"

#include <cstdlib>

#include "listio/io.h"

namespace listio {

void* allocate_array(array_descriptor& array, std::int32_t rank, const array_bounds* bounds,
                     std::int32_t element_size) {
  // Set-up: extents, strides and the offset; the allocated flag is kept.
  array.rank = rank;
  std::int64_t stride = 1;
  std::int64_t offset = 0;
  for (std::int32_t d = 0; d < rank; ++d) {
    std::int64_t extent = static_cast<std::int64_t>(bounds[d].upper) - bounds[d].lower + 1;
    array_dimension& dimension = array.dimension[d];
    dimension.extent = extent > 0 ? static_cast<std::int32_t>(extent) : 0;
    dimension.lower_bound = extent > 0 ? bounds[d].lower : 1;
    dimension.stride = static_cast<std::int32_t>(stride);
    offset -= static_cast<std::int64_t>(dimension.lower_bound) * stride;
    stride *= dimension.extent;
  }
  array.offset = static_cast<std::int32_t>(offset);
  array.base = nullptr;

  // Storage, cleared so that an element no read reached holds zero.
  if (array.flags & array_allocated) raise_error(6316, statement_kind::general);
  std::size_t bytes = 0;
  if (element_size < 0 ||
      __builtin_mul_overflow(static_cast<std::size_t>(stride), static_cast<std::size_t>(element_size), &bytes))
    raise_error(6772, statement_kind::general);
  void* storage = std::calloc(bytes > 0 ? bytes : 1, 1);
  if (!storage) raise_error(6772, statement_kind::general);
  array.base = storage;
  array.flags |= array_allocated;
  return storage;
}

void create_temporary(array_descriptor& temporary, std::int32_t rank, const std::int32_t* extents) {
  std::size_t elements = 1;
  temporary.rank = rank;
  temporary.offset = 0;
  for (std::int32_t d = 0; d < rank; ++d) {
    std::int32_t extent = extents[d] > 0 ? extents[d] : 0;
    temporary.dimension[d] = {extent, static_cast<std::int32_t>(elements), 1};
    if (__builtin_mul_overflow(elements, static_cast<std::size_t>(extent), &elements))
      raise_error(6763, statement_kind::general);
  }
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(elements, std::size_t{4}, &bytes)) raise_error(6763, statement_kind::general);
  temporary.base = std::malloc(bytes > 4 ? bytes : 4);
  if (!temporary.base) raise_error(6763, statement_kind::general);
}

void release_temporary(array_descriptor& temporary) {
  std::free(temporary.base);
  temporary.base = nullptr;
}

}  // namespace listio
