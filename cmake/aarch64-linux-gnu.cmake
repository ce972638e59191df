# Cross-builds the Linux program for 64-bit ARM (Raspberry Pi OS, ARM
# laptops) with Debian's crossbuild-essential-arm64 and the arm64 libraries
# installed through multiarch (libx11-dev:arm64, ...): cmake --preset arm64,
# or cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CLOCK_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
# Looks in /usr/lib/aarch64-linux-gnu, where multiarch puts the libraries
# and their CMake and pkg-config files.
set(CMAKE_LIBRARY_ARCHITECTURE ${CLOCK_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${CLOCK_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# ctest runs the test executables in qemu's user mode (qemu-user). No -L
# /usr/aarch64-linux-gnu: the dynamic loader would then come from the cross
# toolchain's C library and the C library itself, through the loader cache,
# from the multiarch libc6:arm64, two builds that are not meant to be mixed.
# Without it, the loader and every library are the arm64 packages' own, as
# on an arm64 machine.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
