# Cross build for 64-bit Windows with MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread and friends need). Everything is
# linked statically, the C++ and GCC run-time libraries included, so the
# executables need no DLL besides the system's; ctest and the corpus runner
# start them through wine.
#
#   cmake -S . -B build-mingw \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LISTIO_CROSS_TRIPLE x86_64-w64-mingw32)
find_program(LISTIO_MINGW_CXX NAMES ${LISTIO_CROSS_TRIPLE}-g++-posix ${LISTIO_CROSS_TRIPLE}-g++ REQUIRED)
find_program(LISTIO_MINGW_CC NAMES ${LISTIO_CROSS_TRIPLE}-gcc-posix ${LISTIO_CROSS_TRIPLE}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${LISTIO_MINGW_CC})
set(CMAKE_CXX_COMPILER ${LISTIO_MINGW_CXX})
set(CMAKE_RC_COMPILER ${LISTIO_CROSS_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(LISTIO_WINE NAMES wine wine64)
if(LISTIO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LISTIO_WINE})
endif()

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
