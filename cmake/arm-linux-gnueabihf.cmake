# Cross-builds the Linux program for 32-bit ARM with hardware floating
# point (Debian's armhf, 32-bit Raspberry Pi OS) with
# crossbuild-essential-armhf and the armhf libraries installed through
# multiarch (libx11-dev:armhf, ...): cmake --preset armhf.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CLOCK_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
# Looks in /usr/lib/arm-linux-gnueabihf, where multiarch puts the libraries and their
# CMake and pkg-config files.
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(PKG_CONFIG_EXECUTABLE ${CLOCK_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# ctest runs the test executables in qemu's user mode (qemu-user), with the
# multiarch packages' loader and libraries, as cmake/aarch64-linux-gnu.cmake
# explains.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
