# Cross-builds the Linux program for 64-bit little-endian POWER (Debian's
# ppc64el) with crossbuild-essential-ppc64el and the ppc64el libraries
# installed through multiarch (libx11-dev:ppc64el, ...): cmake --preset ppc64el.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)

set(CLOCK_CROSS_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
# Looks in /usr/lib/powerpc64le-linux-gnu, where multiarch puts the libraries and their
# CMake and pkg-config files.
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
set(PKG_CONFIG_EXECUTABLE ${CLOCK_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# ctest runs the test executables in qemu's user mode (qemu-user), with the
# multiarch packages' loader and libraries, as cmake/aarch64-linux-gnu.cmake
# explains.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le)
