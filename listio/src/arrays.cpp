// Arrays sized at run time, and scratch temporaries.
#include "listio/arrays.h"

#include <cstdint>

#include "platform.h"
#include "statement.h"
#include "storage.h"
#include "wide_arithmetic.h"

namespace listio {
namespace {

using detail::error_code;
using detail::multiply_overflows;
using detail::raise;

// Fills array descriptors with extents, strides and an offset, obtains and releases the storage
// behind them, and ends the run when an element lies outside its array. Allocation and temporaries
// do their work inside operation_call and raise a condition for a request they cannot meet. An
// allocated array is tracked by a flag that allocation sets and release clears; a temporary is
// tracked by its base pointer alone.
constexpr std::int32_t max_rank = 2;

// Extents, strides and the offset; the allocated flag is kept. Returns the
// element count. Raises 6772 for a request the descriptor cannot hold, or
// whose count does not fit in an address-sized count (32-bit targets).
std::size_t set_up(array_descriptor& array, std::int32_t rank, const array_bounds* bounds) {
  if (rank < 1 || rank > max_rank || !bounds) raise(error_code::no_memory_for_array);
  array.rank = rank;
  array.base = nullptr;
  std::int64_t stride = 1;
  std::int64_t offset = 0;
  std::size_t elements = 1;
  for (std::int32_t d = 0; d < rank; ++d) {
    // Widened to 64 bits before subtracting, so that bounds far apart cannot overflow.
    std::int64_t extent = static_cast<std::int64_t>(bounds[d].upper) - bounds[d].lower + 1;
    if (extent > INT32_MAX) raise(error_code::no_memory_for_array);
    array_dimension& dimension = array.dimension[d];
    dimension.extent = extent > 0 ? static_cast<std::int32_t>(extent) : 0;
    // An empty dimension is normalised: bounds 5:4 give extent 0 and lower bound 1, and the stride
    // after it becomes 0.
    dimension.lower_bound = extent > 0 ? bounds[d].lower : 1;
    if (stride > INT32_MAX) raise(error_code::no_memory_for_array);
    dimension.stride = static_cast<std::int32_t>(stride);
    // Gathers minus the sum of lower bound times stride, so subscripts need no adjusting. Bounds
    // 1:3 and 1:4 give strides 1 and 3, offset -4 and 12 elements; element (2,3) is at 2 + 9 - 4 =
    // 7, counted from zero.
    offset -= static_cast<std::int64_t>(dimension.lower_bound) * stride;
    stride *= dimension.extent;
    if (multiply_overflows(elements, static_cast<std::size_t>(dimension.extent), elements))
      raise(error_code::no_memory_for_array);
  }
  if (offset < INT32_MIN || offset > INT32_MAX) raise(error_code::no_memory_for_array);
  array.offset = static_cast<std::int32_t>(offset);
  return elements;
}

}  // namespace

void* allocate_array(array_descriptor& array, std::int32_t rank, const array_bounds* bounds,
                     std::int32_t element_size) {
  void* storage = nullptr;
  detail::operation_call(statement_kind::general, [&] {
    // Checked first: the descriptor of an allocated array keeps its storage.
    if (array.flags & array_allocated) raise(error_code::array_already_allocated);
    std::size_t elements = set_up(array, rank, bounds);
    // Storage, cleared so that an element no read reached holds zero.
    std::size_t bytes = 0;
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (element_size < 0 || multiply_overflows(elements, static_cast<std::size_t>(element_size), bytes))
      raise(error_code::no_memory_for_array);
    storage = detail::obtain_storage(bytes, true);
    if (!storage) raise(error_code::no_memory_for_array);
    array.base = storage;
    // Set last, so that a request that fails on the way never marks the array as allocated.
    array.flags |= array_allocated;
  });
  return storage;
}

void create_temporary(array_descriptor& temporary, std::int32_t rank, const std::int32_t* extents) {
  detail::operation_call(statement_kind::general, [&] {
    if (rank < 1 || rank > max_rank || !extents) raise(error_code::no_memory_for_temporary);
    std::size_t elements = 1;
    temporary.rank = rank;
    temporary.offset = 0;
    for (std::int32_t d = 0; d < rank; ++d) {
      std::int32_t extent = extents[d] > 0 ? extents[d] : 0;
      if (elements > INT32_MAX) raise(error_code::no_memory_for_temporary);
      // The running count is the stride: extents 3 and 4 give strides 1 and 3.
      temporary.dimension[d] = {extent, static_cast<std::int32_t>(elements), 1};
      if (multiply_overflows(elements, static_cast<std::size_t>(extent), elements))
        raise(error_code::no_memory_for_temporary);
    }
    std::size_t bytes = 0;
    if (multiply_overflows(elements, 4, bytes)) raise(error_code::no_memory_for_temporary);
    // Elements take 4 bytes each; an empty temporary still asks for 4, never for zero.
    temporary.base = detail::obtain_storage(bytes > 4 ? bytes : 4);
    if (!temporary.base) raise(error_code::no_memory_for_temporary);
  });
}

void release_array(array_descriptor& array) noexcept {
  if (!(array.flags & array_allocated)) return;
  detail::release_storage(array.base);
  // Clears the flag too, so a second release does nothing and the descriptor can be allocated
  // again.
  array = array_descriptor{};
}

void report_element_outside_array() {
  if (detail::ending_elsewhere()) detail::wait_for_the_end();
  if (!detail::ensure_running(statement_kind::general)) {
    // Asked again, since another thread may have begun ending the run after the first test.
    if (detail::ending_elsewhere()) detail::wait_for_the_end();
    detail::exit_process(1);
  }
  detail::report_and_end_run(
      detail::raised_condition{error_code::element_outside_array, statement_kind::general});
  detail::wait_for_the_end();  // another thread ends the run
}

void release_temporary(array_descriptor& temporary) {
  detail::release_storage(temporary.base);
  temporary.base = nullptr;
}

}  // namespace listio
