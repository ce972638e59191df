# Cross-builds the Linux program for 32-bit ARM with software floating
# point (Debian's armel: ARMv5TE, the Raspberry Pi Zero and 1 and older
# ARM boards) with crossbuild-essential-armel and the armel libraries
# unpacked by scripts/install-deps.sh (cmake/UnpackedTree.cmake):
# cmake --preset armel.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CLOCK_CROSS_TRIPLET arm-linux-gnueabi)
set(CLOCK_CROSS_LIBRARIES unpacked)
set(CLOCK_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
