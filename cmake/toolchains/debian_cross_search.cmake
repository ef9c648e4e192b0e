# The search rules that all cross toolchains share, included by each after
# it has set LISTIO_CROSS_TRIPLE (Debian installs a target's libraries under
# /usr/<triple>).
#
# Libraries and packages come only from the target's own tree, while
# header-only dependencies installed for the build machine (fast_float in
# /usr/include) stay usable.
#
# The compiler gets /usr/include with -idirafter: it is searched after every
# directory of the target, so no header of the build machine's C library
# can take the place of the target's own, and only headers that the target
# lacks (fast_float/...) come from there. Because the compiler then
# reports /usr/include among its own directories, CMake takes it as implicit
# and drops it from the command line when a find_path result or an imported
# target (FastFloat::fast_float) names it, so it can never move in front of
# the target's headers as -I or -isystem.
set(CMAKE_FIND_ROOT_PATH /usr/${LISTIO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Headers are looked up in the target's tree first, then on the build
# machine: find_path(... fast_float/fast_float.h) succeeds.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

set(CMAKE_C_FLAGS_INIT "-idirafter /usr/include")
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include")

# fast_float's package files are the same for every target.
if(NOT DEFINED FastFloat_DIR AND EXISTS /usr/lib/cmake/FastFloat/FastFloatConfig.cmake)
  set(FastFloat_DIR /usr/lib/cmake/FastFloat CACHE PATH "fast_float's package directory (header-only)")
endif()
