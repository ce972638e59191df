# What the toolchain files of the Linux cross builds share; each sets what
# differs, then includes this file:
#   CMAKE_SYSTEM_PROCESSOR  the target's processor
#   CLOCK_CROSS_TRIPLET     the prefix of Debian's cross compilers
#   CLOCK_CROSS_MULTIARCH   the multiarch folder of the libraries, where it
#                           is not the triplet
#   CLOCK_CROSS_LIBRARIES   "multiarch": installed beside the machine's
#                           (libx11-dev:arm64, ...); "unpacked": in a tree of
#                           their own (cmake/UnpackedTree.cmake)
#   CLOCK_CROSS_QEMU        qemu's user mode for the target (qemu-user), and
#                           any options of its own
#   CLOCK_CROSS_QEMU_IGNORING_ROUNDING
#                           where known, a qemu for the target that takes a
#                           rounding mode and ignores it (optional)
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${CLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CLOCK_CROSS_TRIPLET}-g++)
# Looks in /usr/lib/<multiarch>, where multiarch puts the libraries and
# their CMake and pkg-config files.
if(CLOCK_CROSS_MULTIARCH)
    set(CMAKE_LIBRARY_ARCHITECTURE ${CLOCK_CROSS_MULTIARCH})
else()
    set(CMAKE_LIBRARY_ARCHITECTURE ${CLOCK_CROSS_TRIPLET})
endif()

# ctest runs the test executables under qemu. With multiarch libraries, no
# -L /usr/<triplet>: the dynamic loader would then come from the cross
# toolchain's C library and the C library itself, through the loader cache,
# from the multiarch libc6:<arch>, two builds that are not meant to be
# mixed. Without it, the loader and every library are the target packages'
# own, as on the target machine. An unpacked tree gives them itself.
if(CLOCK_CROSS_LIBRARIES STREQUAL "multiarch")
    set(PKG_CONFIG_EXECUTABLE ${CLOCK_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CLOCK_CROSS_QEMU})
    set(clock_cross_prefix)
elseif(CLOCK_CROSS_LIBRARIES STREQUAL "unpacked")
    include(${CMAKE_CURRENT_LIST_DIR}/UnpackedTree.cmake)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CLOCK_CROSS_QEMU} -L ${CLOCK_CROSS_TREE})
    set(clock_cross_prefix -L ${CLOCK_CROSS_TREE})
else()
    message(FATAL_ERROR "CLOCK_CROSS_LIBRARIES is multiarch or unpacked, not '${CLOCK_CROSS_LIBRARIES}'")
endif()
if(CLOCK_CROSS_QEMU_IGNORING_ROUNDING)
    set(CLOCK_ROUNDING_IGNORED_EMULATOR ${CLOCK_CROSS_QEMU_IGNORING_ROUNDING} ${clock_cross_prefix})
endif()
