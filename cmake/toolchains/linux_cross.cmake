# The cross builds for Linux targets with Debian's cross compilers, included
# by each target's toolchain file after it has set CMAKE_SYSTEM_PROCESSOR,
# LISTIO_CROSS_TRIPLE and LISTIO_QEMU_NAME (the emulator of qemu-user). The
# programs and tests are linked statically, so qemu-user runs them without
# a sysroot of the target, and ctest starts the test executables through it.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${LISTIO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LISTIO_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(LISTIO_QEMU NAMES ${LISTIO_QEMU_NAME}-static ${LISTIO_QEMU_NAME})
if(LISTIO_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LISTIO_QEMU})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_search.cmake)
