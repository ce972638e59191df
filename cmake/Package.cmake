# Packages made by CPack from the install component "clock": a .deb on
# Linux (cpack -G DEB), a zip of Clock.exe and the README for Windows.
if(NOT CLOCK_BACKEND MATCHES "^(x11|win32)$")
    return()
endif()

set(CLOCK_PACKAGE_MAINTAINER "Clock maintainers <maintainers@users.noreply.c-seed-b15e3080.example>"
    CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME clock)
set(CPACK_PACKAGE_CONTACT "${CLOCK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Clock opens one small fixed-size window that stays above the others\n"
    "and, once a second, draws a grey dial, the numerals 1 to 12 and the\n"
    "hour, minute and second hands for the local time. It has no alarm,\n"
    "no settings and no command line.")
set(CPACK_STRIP_FILES ON)
# Only the program's own files: no other project's install rules.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};clock;/")

if(CLOCK_BACKEND STREQUAL "x11")
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLOCK_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    # The libraries from dpkg-shlibdeps (dpkg-dev); the font by name, since
    # fontconfig finds it at run time: Liberation Sans stands in for
    # MS Sans Serif at the size that keeps the window's size.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # The target's architecture; CPack would take that of the machine that
    # builds. dpkg-shlibdeps finds the target's libraries by their ELF
    # class and machine among the multiarch ones.
    if(CMAKE_CROSSCOMPILING)
        execute_process(
            COMMAND dpkg-architecture -qDEB_HOST_ARCH -t ${CMAKE_LIBRARY_ARCHITECTURE}
            OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL "")
            message(FATAL_ERROR "No Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE} "
                                "(dpkg-architecture, in dpkg-dev)")
        endif()
    endif()
else()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Clock-${PROJECT_VERSION}-win64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
