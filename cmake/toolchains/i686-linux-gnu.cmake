# Cross build for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu, libc6-dev-i386-cross; x87 arithmetic, as Debian's
# i386 port), run under qemu-user.
#
#   cmake -S . -B build-i686 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LISTIO_CROSS_TRIPLE i686-linux-gnu)
set(LISTIO_QEMU_NAME qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
