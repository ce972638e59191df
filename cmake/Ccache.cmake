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
# ccache hands the compiler those paths relative to the build directory
# ("../../app/main.cpp", "generated/EmbeddedResourceTable.cpp"); mapped to
# the names that a compile without ccache gives them, they make the same
# debug information, so the same program, with ccache or without. (The
# last map that matches wins.)
file(RELATIVE_PATH clock_source_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" clock_source_from_build "${clock_source_from_build}")
if(clock_source_from_build MATCHES "^\\.\\.(/\\.\\.)*$")
    add_compile_options(-ffile-prefix-map=${clock_source_from_build}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
if(CLOCK_CCACHE)
    find_program(CLOCK_CCACHE_PROGRAM ccache)
    if(CLOCK_CCACHE_PROGRAM)
        set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CLOCK_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    endif()
endif()
