// LISTIO_API marks the library's public functions. A shared listio exports
// only these: everything else is built with hidden visibility.
//
// On Windows a shared library exports them while it is built
// (LISTIO_EXPORTING) and its users import them (LISTIO_SHARED); both are set
// by the build and the CMake package. A static library needs neither.
// Elsewhere a static library (LISTIO_SHARED unset) keeps them hidden like
// the rest of it, so that a user's shared library that takes the archive in
// does not export them.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(LISTIO_EXPORTING)
#define LISTIO_API __declspec(dllexport)
#elif defined(LISTIO_SHARED)
#define LISTIO_API __declspec(dllimport)
#else
#define LISTIO_API
#endif
#elif defined(LISTIO_SHARED) && (defined(__GNUC__) || defined(__clang__))
#define LISTIO_API __attribute__((visibility("default")))
#else
#define LISTIO_API
#endif

// The headers are C++20. An older language gets this one error, and each
// header leaves out its declarations, so that no others follow it.
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) >= 202002L
#define LISTIO_CXX20 1
#else
#define LISTIO_CXX20 0
#error "listio needs C++20: compile with -std=c++20 (MSVC: /std:c++20)"
#endif
