# Cross-builds the Windows program with Debian's mingw-w64 for x86-64
# (g++-mingw-w64-x86-64): cmake --preset mingw, or
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CLOCK_MINGW_TRIPLET x86_64-w64-mingw32)

# The posix thread model, although the program starts no thread: GoogleTest
# needs std::mutex and std::condition_variable, which GCC 12 has only in
# this model. Linked statically, its winpthread adds no DLL.
set(CMAKE_C_COMPILER ${CLOCK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CLOCK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CLOCK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CLOCK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: the executables need no DLL
# beyond those of Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets ctest run the test executables under Wine, in the private prefix
# that tests/wine/wine.sh prepares.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine.sh)
