// LISTIO_API marks the library's public functions. A shared listio exports
// only these: everything else is built with hidden visibility.
//
// On Windows a shared library exports them while it is built
// (LISTIO_EXPORTING) and its users import them (LISTIO_SHARED); both are set
// by the build and the CMake package. A static library needs neither.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(LISTIO_EXPORTING)
#define LISTIO_API __declspec(dllexport)
#elif defined(LISTIO_SHARED)
#define LISTIO_API __declspec(dllimport)
#else
#define LISTIO_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define LISTIO_API __attribute__((visibility("default")))
#else
#define LISTIO_API
#endif
