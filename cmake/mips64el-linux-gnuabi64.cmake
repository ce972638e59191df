# Cross-builds the Linux program for 64-bit little-endian MIPS (Debian's
# mips64el) with crossbuild-essential-mips64el and the mips64el libraries
# unpacked by scripts/install-deps.sh (cmake/UnpackedTree.cmake):
# cmake --preset mips64el.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64el)

set(CLOCK_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CLOCK_CROSS_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/UnpackedTree.cmake)

# ctest runs the test executables in qemu's user mode (qemu-user) with the
# tree's loader and libraries. qemu's default CPU for mips64el ignores the
# rounding mode that fesetround sets; a MIPS64 release 2 one, as Debian's
# baseline, honours it.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -cpu MIPS64R2-generic -L ${CLOCK_CROSS_TREE})
