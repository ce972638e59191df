# Cross-builds the Linux program for 64-bit little-endian POWER (Debian's
# ppc64el) with crossbuild-essential-ppc64el and the ppc64el libraries
# installed through multiarch (libx11-dev:ppc64el, ...): cmake --preset ppc64el.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CLOCK_CROSS_TRIPLET powerpc64le-linux-gnu)
set(CLOCK_CROSS_LIBRARIES multiarch)
set(CLOCK_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
