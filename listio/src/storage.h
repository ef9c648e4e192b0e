// The one door to the heap: every allocation of the library goes through
// here, so that a test can make any one of them fail and count how many a
// run makes. Storage for an array or a temporary is asked for directly, so
// that its failure gets its own report; the rest (a connection, its name and
// buffer, a format, a long record) raises 6700 when none is available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "condition.h"

namespace listio::detail {

// `bytes` bytes (at least one) aligned for any object, cleared when asked
// for; null when no storage is available.
void* obtain_storage(std::size_t bytes, bool cleared = false) noexcept;
void release_storage(void* storage) noexcept;

// The test seam: how many times storage was asked for in this process, and
// the request (counted the same way) that is to find none; 0 for none.
std::uint64_t storage_requests();
void fail_storage_request(std::uint64_t request);

// The same as obtain_storage; raises 6700 when no storage is available.
void* obtain_unit_storage(std::size_t bytes);

// The allocator of the library's strings and vectors.
template <class T>
struct storage_allocator {
  using value_type = T;
  storage_allocator() = default;
  template <class U>
  storage_allocator(const storage_allocator<U>&) noexcept {}  // rebinding converts implicitly
  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) raise(error_code::no_memory);
    return static_cast<T*>(obtain_unit_storage(count * sizeof(T)));
  }
  void deallocate(T* elements, std::size_t) noexcept { release_storage(elements); }
  friend bool operator==(const storage_allocator&, const storage_allocator&) { return true; }
};

using storage_string = std::basic_string<char, std::char_traits<char>, storage_allocator<char>>;
template <class T>
using storage_vector = std::vector<T, storage_allocator<T>>;

// Destroys and releases what make_stored made.
template <class T>
struct stored_delete {
  void operator()(T* object) const noexcept {
    object->~T();
    release_storage(object);
  }
};
template <class T>
struct stored_delete<T[]> {
  void operator()(T* elements) const noexcept { release_storage(elements); }
};
template <class T>
using stored = std::unique_ptr<T, stored_delete<T>>;

// One object of T, value-initialised; raises 6700 when no storage is available.
template <class T>
stored<T> make_stored() {
  return stored<T>(new (obtain_unit_storage(sizeof(T))) T());
}

// `count` elements of a type without construction (bytes, characters), not
// cleared; raises 6700 when no storage is available.
template <class T>
stored<T[]> make_stored_elements(std::size_t count) {
  static_assert(std::is_trivial_v<T>);
  if (count > SIZE_MAX / sizeof(T)) raise(error_code::no_memory);
  return stored<T[]>(static_cast<T*>(obtain_unit_storage(count * sizeof(T))));
}

}  // namespace listio::detail
