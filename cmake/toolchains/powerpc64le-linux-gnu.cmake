# Cross build for 64-bit little-endian POWER Linux with Debian's cross compiler
# (g++-powerpc64le-linux-gnu, libc6-dev-ppc64el-cross), run under qemu-user.
#
#   cmake -S . -B build-ppc64el \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/powerpc64le-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(LISTIO_CROSS_TRIPLE powerpc64le-linux-gnu)
set(LISTIO_QEMU_NAME qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
