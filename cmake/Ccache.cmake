# Compiles through ccache when it is installed: a build directory made anew
# (the test command's, a fresh clone's) takes what an earlier build of the
# same sources compiled from the cache. CLOCK_CCACHE=OFF compiles without.
option(CLOCK_CCACHE "Compile through ccache when it is installed" ON)
if(CLOCK_CCACHE)
    find_program(CLOCK_CCACHE_PROGRAM ccache)
    if(CLOCK_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER ${CLOCK_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CLOCK_CCACHE_PROGRAM})
    endif()
endif()
