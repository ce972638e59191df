# Cross-builds the Linux program for 32-bit ARM with hardware floating
# point (Debian's armhf, 32-bit Raspberry Pi OS) with
# crossbuild-essential-armhf and the armhf libraries installed through
# multiarch (libx11-dev:armhf, ...): cmake --preset armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CLOCK_CROSS_TRIPLET arm-linux-gnueabihf)
set(CLOCK_CROSS_LIBRARIES multiarch)
set(CLOCK_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
