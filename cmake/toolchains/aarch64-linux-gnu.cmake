# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu, libc6-dev-arm64-cross). The programs and tests
# are linked statically, so qemu-user runs them without an ARM sysroot, and
# ctest starts the test executables through it.
#
#   cmake -S . -B build-aarch64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LISTIO_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LISTIO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LISTIO_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(LISTIO_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(LISTIO_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LISTIO_QEMU})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_search.cmake)
