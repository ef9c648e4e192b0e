# Cross build for 64-bit little-endian MIPS Linux with Debian's cross compiler
# (g++-mips64el-linux-gnuabi64, libc6-dev-mips64el-cross), run under qemu-user.
#
#   cmake -S . -B build-mips64el \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mips64el-linux-gnuabi64.cmake
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(LISTIO_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(LISTIO_QEMU_NAME qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
