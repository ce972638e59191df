# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack writes a .deb's ar members with the modes that the umask gave its
# files; strip-nondeterminism sets them, the owners and the times as
# dpkg-deb would, so that the package's bytes do not depend on the umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(CLOCK_STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT CLOCK_STRIP_NONDETERMINISM)
    message(WARNING "No strip-nondeterminism (package strip-nondeterminism): "
                    "the package's ar headers keep the umask's modes")
    return()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(timestamp --timestamp $ENV{SOURCE_DATE_EPOCH})
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${CLOCK_STRIP_NONDETERMINISM} --normalizers=+ar --type ar
                            ${timestamp} ${package}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
