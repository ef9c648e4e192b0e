#include "storage.h"

#include <cstdlib>

namespace listio::detail {
namespace {

// One statement runs at a time, so the counts need no atomics.
std::uint64_t requests = 0;
std::uint64_t failing_request = 0;

}  // namespace

void* obtain_storage(std::size_t bytes, bool cleared) noexcept {
  if (++requests == failing_request) return nullptr;
  const std::size_t size = bytes > 0 ? bytes : 1;
  return cleared ? std::calloc(size, 1) : std::malloc(size);
}

void release_storage(void* storage) noexcept { std::free(storage); }

std::uint64_t storage_requests() { return requests; }

void fail_storage_request(std::uint64_t request) { failing_request = request; }

void* obtain_unit_storage(std::size_t bytes) {
  void* storage = obtain_storage(bytes);
  if (!storage) raise(error_code::no_memory);
  return storage;
}

}  // namespace listio::detail
