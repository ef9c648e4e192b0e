# Cross build for 64-bit RISC-V Linux with Debian's cross compiler
# (g++-riscv64-linux-gnu, libc6-dev-riscv64-cross), run under qemu-user.
#
#   cmake -S . -B build-riscv64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/riscv64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(LISTIO_CROSS_TRIPLE riscv64-linux-gnu)
set(LISTIO_QEMU_NAME qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
