# Cross-builds the Linux program for 32-bit x86 (Debian's i386) with
# crossbuild-essential-i386 and the i386 libraries installed through
# multiarch (libx11-dev:i386, ...): cmake --preset i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CLOCK_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
# Looks in /usr/lib/i386-linux-gnu, where multiarch puts the libraries and their
# CMake and pkg-config files.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(PKG_CONFIG_EXECUTABLE ${CLOCK_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# ctest runs the test executables in qemu's user mode (qemu-user), with the
# multiarch packages' loader and libraries, as cmake/aarch64-linux-gnu.cmake
# explains.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
