// What differs between the compilers the library is built with, and the
// checks of the hot paths' preconditions.
#pragma once

#include <cstddef>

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
// Debug and sanitizer builds), where a broken one ends the process at once
// with a line on standard error:
//   <file>:<line>: listio assertion failed: <expression>
// elsewhere it costs nothing, and the expression is not evaluated. A
// statement, not a conditional expression: clang's coverage counts what
// follows a conditional with a noreturn arm as never run.
#if defined(LISTIO_CHECKED)
namespace listio::detail {

// Where the line of a broken assertion goes: set by the platform layer,
// which owns the process's write, as the library is loaded.
using assertion_output = void (*)(const char* text, std::size_t length);
void set_assertion_output(assertion_output output);

// Writes the line to the assertion output and aborts.
[[noreturn]] void assertion_failed(const char* expression, const char* file, int line);

}  // namespace listio::detail

#define LISTIO_ASSERT(condition)                                                          \
  do {                                                                                    \
    if (!(condition)) ::listio::detail::assertion_failed(#condition, __FILE__, __LINE__); \
  } while (false)
#else
#define LISTIO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
