// A global of the library that is never destroyed. Another thread may still
// be inside a statement while the process exits and runs the destructors of
// static objects; the end of the run has closed what such a global holds,
// and the end of the process returns its memory.
#pragma once

namespace listio::detail {

template <class T>
union immortal {
  constexpr immortal() : value() {}
  immortal(const immortal&) = delete;
  immortal& operator=(const immortal&) = delete;
  ~immortal() {}  // NOLINT(modernize-use-equals-default): a defaulted one would destroy `value`
  T value;
};

}  // namespace listio::detail
