# For a target whose libraries multiarch cannot install beside the
# machine's (s390x, mips64el): scripts/install-deps.sh unpacks their packages
# into /opt/clock-cross/<multiarch triplet>, and the build takes that tree as
# its sysroot. The cross toolchain keeps its own C and C++ headers and
# libraries, which come first; the tree gives the X, Xft, fontconfig,
# GoogleTest and benchmark libraries, and at run time, through qemu -L, the
# loader and every library, as on the target machine.
# Included by cmake/LinuxCross.cmake once the toolchain file has set
# CMAKE_LIBRARY_ARCHITECTURE; sets CLOCK_CROSS_TREE.
set(CLOCK_CROSS_TREE /opt/clock-cross/${CMAKE_LIBRARY_ARCHITECTURE})
if(NOT EXISTS ${CLOCK_CROSS_TREE}/.packages)
    message(FATAL_ERROR "No library tree ${CLOCK_CROSS_TREE}: scripts/install-deps.sh "
                        "${CMAKE_SYSTEM_PROCESSOR} makes it")
endif()
set(CMAKE_SYSROOT ${CLOCK_CROSS_TREE})
# The tree's own libraries, and what they need in turn.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${CLOCK_CROSS_TREE}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} -Wl,-rpath-link,${CLOCK_CROSS_TREE}/lib/${CMAKE_LIBRARY_ARCHITECTURE}")
# The machine's pkg-config, reading the tree's files and prefixing their
# paths with the tree.
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config for the target")
set(ENV{PKG_CONFIG_LIBDIR}
    "${CLOCK_CROSS_TREE}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:${CLOCK_CROSS_TREE}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CLOCK_CROSS_TREE})
set(ENV{PKG_CONFIG_PATH} "")

# cpack's dpkg-shlibdeps (cmake/Package.cmake) finds the libraries in the
# tree and their packages in the tree's database.
set(CLOCK_CROSS_ADMINDIR ${CLOCK_CROSS_TREE}/var/lib/dpkg)
