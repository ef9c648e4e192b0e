// What differs between the compilers the library is built with, and the
// checks of the hot paths' preconditions.
#pragma once

#include <cstdlib>

// Keeps a rarely taken path out of its caller, so that the usual path needs
// fewer registers.
#if defined(_MSC_VER) && !defined(__clang__)
#define LISTIO_NOINLINE __declspec(noinline)
#else
#define LISTIO_NOINLINE __attribute__((noinline))
#endif

// A thread-local variable of the library that every call tests: reached
// with the initial-exec model, one instruction even in position-independent
// code (the library's variables are few and small, so they fit the static
// TLS room that a shared library loaded later takes them from).
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define LISTIO_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define LISTIO_FAST_TLS
#endif

// A precondition of a hot path. Checked where LISTIO_CHECKED is defined (the
// Debug and sanitizer builds), where a broken one ends the process at once;
// elsewhere it costs nothing, and the expression is not evaluated. A
// statement, not a conditional expression: clang's coverage counts what
// follows a conditional with a noreturn arm as never run.
#if defined(LISTIO_CHECKED)
#define LISTIO_ASSERT(condition)    \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (false)
#else
#define LISTIO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
