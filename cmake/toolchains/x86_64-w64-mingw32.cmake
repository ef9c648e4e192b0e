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

include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_search.cmake)
