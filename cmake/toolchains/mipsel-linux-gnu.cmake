# Cross build for 32-bit little-endian MIPS Linux with Debian's cross compiler
# (g++-mipsel-linux-gnu, libc6-dev-mipsel-cross), run under qemu-user.
#
#   cmake -S . -B build-mipsel \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mipsel-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(LISTIO_CROSS_TRIPLE mipsel-linux-gnu)
set(LISTIO_QEMU_NAME qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
