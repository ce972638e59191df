# Cross-builds the Linux program for 64-bit IBM Z (Debian's s390x,
# big-endian) with crossbuild-essential-s390x and the s390x libraries
# unpacked by scripts/install-deps.sh (cmake/UnpackedTree.cmake):
# cmake --preset s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CLOCK_CROSS_TRIPLET s390x-linux-gnu)
set(CLOCK_CROSS_LIBRARIES unpacked)
set(CLOCK_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
