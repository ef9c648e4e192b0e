# Cross build for 64-bit big-endian IBM Z Linux with Debian's cross compiler
# (g++-s390x-linux-gnu, libc6-dev-s390x-cross), run under qemu-user.
#
#   cmake -S . -B build-s390x \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LISTIO_CROSS_TRIPLE s390x-linux-gnu)
set(LISTIO_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
