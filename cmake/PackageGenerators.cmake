# Read by cpack once per generator, with CPACK_GENERATOR set to it: the
# settings in which the Windows zip and the installer differ.
if(CPACK_GENERATOR STREQUAL "ZIP")
    # Unpacked, the zip makes one folder.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

# dpkg-shlibdeps, which CPack runs, and the dpkg-query it asks.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_CLOCK_DPKG_ADMINDIR)
    set(ENV{DPKG_ADMINDIR} ${CPACK_CLOCK_DPKG_ADMINDIR})
endif()
