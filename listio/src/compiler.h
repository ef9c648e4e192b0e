// What differs between the compilers the library is built with.
#pragma once

// Keeps a rarely taken path out of its caller, so that the usual path needs
// fewer registers.
#if defined(_MSC_VER) && !defined(__clang__)
#define LISTIO_NOINLINE __declspec(noinline)
#else
#define LISTIO_NOINLINE __attribute__((noinline))
#endif
