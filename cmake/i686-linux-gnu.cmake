# Cross-builds the Linux program for 32-bit x86 (Debian's i386) with
# crossbuild-essential-i386 and the i386 libraries installed through
# multiarch (libx11-dev:i386, ...): cmake --preset i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CLOCK_CROSS_TRIPLET i686-linux-gnu)
set(CLOCK_CROSS_MULTIARCH i386-linux-gnu)
set(CLOCK_CROSS_LIBRARIES multiarch)
set(CLOCK_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
