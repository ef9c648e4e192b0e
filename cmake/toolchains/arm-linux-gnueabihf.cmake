# Cross build for 32-bit ARM (hard float) Linux with Debian's cross compiler
# (g++-arm-linux-gnueabihf, libc6-dev-armhf-cross), run under qemu-user.
#
#   cmake -S . -B build-armhf \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LISTIO_CROSS_TRIPLE arm-linux-gnueabihf)
set(LISTIO_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
