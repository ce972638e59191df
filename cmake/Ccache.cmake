# Compiles through ccache when it is installed: a build directory made anew
# (the test command's, a fresh clone's) takes what an earlier build of the
# same sources compiled from the cache, wherever that checkout was. ccache
# reads the paths under the source root as relative to it (base_dir), and
# the objects name the root "." (-ffile-prefix-map, which also keeps the
# build reproducible), so that the build directory's path, which ccache
# hashes for the debug information, is the same in every clone.
# CLOCK_CCACHE=OFF compiles without.
option(CLOCK_CCACHE "Compile through ccache when it is installed" ON)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
if(CLOCK_CCACHE)
    find_program(CLOCK_CCACHE_PROGRAM ccache)
    if(CLOCK_CCACHE_PROGRAM)
        set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CLOCK_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    endif()
endif()
