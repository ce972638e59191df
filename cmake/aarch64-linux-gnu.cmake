# Cross-builds the Linux program for 64-bit ARM (Raspberry Pi OS, ARM
# laptops) with Debian's crossbuild-essential-arm64 and the arm64 libraries
# installed through multiarch (libx11-dev:arm64, ...): cmake --preset arm64,
# or cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CLOCK_CROSS_TRIPLET aarch64-linux-gnu)
set(CLOCK_CROSS_LIBRARIES multiarch)
set(CLOCK_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
