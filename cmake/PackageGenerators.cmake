# Read by cpack once per generator, with CPACK_GENERATOR set to it: the
# settings in which the Windows zip and the installer differ.
if(CPACK_GENERATOR STREQUAL "ZIP")
    # Unpacked, the zip makes one folder.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    # A zip keeps its entries' times in the local time of the machine that
    # packs (MS-DOS fields), so in the same zone on every machine.
    set(ENV{TZ} UTC0)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

# dpkg-shlibdeps, which CPack runs, and the dpkg-query it asks.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_CLOCK_DPKG_ADMINDIR)
    set(ENV{DPKG_ADMINDIR} ${CPACK_CLOCK_DPKG_ADMINDIR})
endif()

# Every file of a package takes the time SOURCE_DATE_EPOCH names, and
# without it the last commit's, not the build's: two builds of a commit
# make the same packages.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_CLOCK_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
endif()
