# Cross-builds the Linux program for 64-bit IBM Z (Debian's s390x,
# big-endian) with crossbuild-essential-s390x and the s390x libraries
# unpacked by scripts/install-deps.sh (cmake/UnpackedTree.cmake):
# cmake --preset s390x.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CLOCK_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CLOCK_CROSS_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/UnpackedTree.cmake)

# ctest runs the test executables in qemu's user mode (qemu-user) with the
# tree's loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L ${CLOCK_CROSS_TREE})
