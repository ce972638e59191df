# What `cmake --install` puts in place. On Linux: the program, its desktop
# entry and AppStream metadata, its icon in the hicolor theme at 32 pixels
# and at whole multiples of that, its manual page, and the copyright and
# changelog in Debian's form. On Windows: Clock.exe, the README and the
# licence, side by side, as a user unpacks them from the zip.
#
# Everything here is in the install component "clock", which is all that the
# packages take.
include(GNUInstallDirs)

# The AppStream component id, reverse-DNS; the desktop entry is named after
# it, so that software centres join the two.
set(CLOCK_APP_ID org.example.clock CACHE INTERNAL "AppStream component id")
set(CLOCK_HOMEPAGE "https://clock.example.org/" CACHE STRING
    "Home page named in the metadata and the packages, ending in a slash")

# The date of the newest changelog entry as YYYY-MM-DD, for the release
# entry of the metadata; that entry must be the version being built.
function(clock_release_date out)
    set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
    file(STRINGS ${changelog} head LIMIT_COUNT 1)
    file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
    if(NOT head MATCHES "^clock \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "${changelog}: the newest entry is not ${PROJECT_VERSION}: ${head}")
    endif()
    if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9]+) ")
        message(FATAL_ERROR "${changelog}: no date in '${trailer}'")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    string(FIND "JanFebMarAprMayJunJulAugSepOctNovDec" "${CMAKE_MATCH_2}" month)
    math(EXPR month "${month} / 3 + 1")
    if(month LESS 10)
        set(month 0${month})
    endif()
    set(${out} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()

# Compresses <input> into <output> at build time, without the name and time
# stamp that would make every build's bytes differ. gzip replaces the file
# it packs, so it packs a copy.
function(clock_gzip input output)
    find_program(CLOCK_GZIP gzip REQUIRED)
    string(REGEX REPLACE "\\.gz$" "" copy ${output})
    get_filename_component(name ${output} NAME)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${input} ${copy}
        COMMAND ${CLOCK_GZIP} -9 -n -f ${copy}
        DEPENDS ${input}
        COMMENT "Compressing ${name}"
        VERBATIM)
endfunction()

if(CLOCK_BACKEND STREQUAL "x11")
    install(TARGETS clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT clock)
    # A stripped install (cpack, cmake --install --strip) also drops the
    # compilers' names in .comment, as Debian's dh_strip does.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/clock\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT clock)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/linux/clock.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${CLOCK_APP_ID}.desktop
            COMPONENT clock)

    clock_release_date(CLOCK_RELEASE_DATE)
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/clock.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/generated/${CLOCK_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/generated/${CLOCK_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT clock)

    # The PNGs are made from the icon art at build time, so that it stays the
    # one source of the icon; whole factors keep its pixels square and sharp.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(clock_desktop_files)
    foreach(size IN ITEMS 32 64 128 256)
        set(dir ${PROJECT_BINARY_DIR}/icons/${size}x${size})
        add_custom_command(
            OUTPUT ${dir}/clock.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/icon_png.py
                    ${CLOCK_ICON_ART} ${dir}/clock.png ${size}
            DEPENDS ${PROJECT_SOURCE_DIR}/tools/icon_png.py
                    ${PROJECT_SOURCE_DIR}/tools/icon_art.py ${CLOCK_ICON_ART}
            COMMENT "Making the ${size}x${size} icon from the icon art"
            VERBATIM)
        install(FILES ${dir}/clock.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT clock)
        list(APPEND clock_desktop_files ${dir}/clock.png)
    endforeach()

    # The manual page names the version of the build. It and the changelog
    # are compressed as Debian wants them.
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/clock.1
                   ${PROJECT_BINARY_DIR}/generated/clock.1 @ONLY)
    clock_gzip(${PROJECT_BINARY_DIR}/generated/clock.1 ${PROJECT_BINARY_DIR}/man/clock.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/clock.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT clock)
    clock_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
    list(APPEND clock_desktop_files ${PROJECT_BINARY_DIR}/man/clock.1.gz
         ${PROJECT_BINARY_DIR}/doc/changelog.gz)

    # Debian's name for the doc directory is the package's, in lower case;
    # the copyright in Debian's machine-readable form (DEP-5) is the source
    # package's.
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/clock COMPONENT clock)

    add_custom_target(clock_desktop_files ALL DEPENDS ${clock_desktop_files})
endif()

if(CLOCK_BACKEND STREQUAL "win32")
    install(TARGETS Clock RUNTIME DESTINATION . COMPONENT clock)
    # Notepad opens a .txt with a double click; the text reads as plain text.
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt
            COMPONENT clock)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT clock)
endif()
