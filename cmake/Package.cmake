# Packages made by CPack from the install component "clock": a .deb on
# Linux (cpack -G DEB), and for Windows a zip of Clock.exe with the README
# and the licence, and an installer made by NSIS (makensis).
if(NOT CLOCK_BACKEND MATCHES "^(x11|win32)$")
    return()
endif()

set(CLOCK_PACKAGE_MAINTAINER "Clock maintainers <maintainers@users.noreply.c-seed-b15e3080.example>"
    CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME clock)
set(CPACK_PACKAGE_VENDOR "The Clock developers")
set(CPACK_PACKAGE_CONTACT "${CLOCK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${CLOCK_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Debian's synopsis form: no article, no capital, no full stop.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small always-on-top analogue desktop clock")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Clock opens one small fixed-size window that stays above the others\n"
    "and, once a second, draws a grey dial, the numerals 1 to 12 and the\n"
    "hour, minute and second hands for the local time. It has no alarm,\n"
    "no settings and no command line.")
set(CPACK_STRIP_FILES ON)
# The same modes whatever the umask: those of the directories that the
# install makes, and the .deb's ar headers (see the file).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NormalizePackages.cmake)
# Only the program's own files: no other project's install rules.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};clock;/")
# What differs between the generators of one build: see the file.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageGenerators.cmake)
set(CPACK_CLOCK_SOURCE_DIR ${PROJECT_SOURCE_DIR})

if(CLOCK_BACKEND STREQUAL "x11")
    set(CPACK_GENERATOR DEB)
    # Named by the architecture that CPack finds for the build.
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
    # A target whose libraries are in a tree of their own
    # (cmake/UnpackedTree.cmake): dpkg-shlibdeps looks for them there, and
    # for their packages in the tree's database (PackageGenerators.cmake).
    if(CLOCK_CROSS_TREE)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
            ${CLOCK_CROSS_TREE}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
            ${CLOCK_CROSS_TREE}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
        set(CPACK_CLOCK_DPKG_ADMINDIR ${CLOCK_CROSS_ADMINDIR})
    endif()
else()
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_FILE_NAME "Clock-${PROJECT_VERSION}-win64")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Clock)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Clock)
    # Our own installer script (dist/windows/NSIS.template.in): CPack's
    # installs for all users and asks for administrator rights.
    list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/dist/windows)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/window/win32/MainIcon.ico)
    set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
    set(CPACK_NSIS_LEGAL_COPYRIGHT "${CLOCK_LEGAL_COPYRIGHT}")
endif()

include(CPack)
