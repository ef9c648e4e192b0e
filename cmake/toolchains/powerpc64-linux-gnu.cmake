# Cross build for 64-bit big-endian POWER Linux with Debian's cross compiler
# (g++-powerpc64-linux-gnu, libc6-dev-ppc64-cross), run under qemu-user.
#
#   cmake -S . -B build-ppc64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/powerpc64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(LISTIO_CROSS_TRIPLE powerpc64-linux-gnu)
set(LISTIO_QEMU_NAME qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
