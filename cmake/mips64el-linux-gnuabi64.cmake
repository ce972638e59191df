# Cross-builds the Linux program for 64-bit little-endian MIPS (Debian's
# mips64el) with crossbuild-essential-mips64el and the mips64el libraries
# unpacked by scripts/install-deps.sh (cmake/UnpackedTree.cmake):
# cmake --preset mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(CLOCK_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(CLOCK_CROSS_LIBRARIES unpacked)
# qemu's default CPU for mips64el ignores the rounding mode that fesetround
# sets; a MIPS64 release 2 one, as Debian's baseline, honours it.
set(CLOCK_CROSS_QEMU qemu-mips64el -cpu MIPS64R2-generic)
# The default CPU, on which the readings' rounding test must fail.
set(CLOCK_CROSS_QEMU_IGNORING_ROUNDING qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCross.cmake)
