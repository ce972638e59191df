# What `cmake --install` puts in place. On Linux: the program, its desktop
# entry, its icon in the hicolor theme at 32 pixels and at whole multiples
# of that, and its manual page. On Windows: Clock.exe and the README, side
# by side, as a user unpacks them from the zip.
#
# Everything here is in the install component "clock", which is all that the
# packages take.
include(GNUInstallDirs)

if(CLOCK_BACKEND STREQUAL "x11")
    install(TARGETS clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT clock)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/linux/clock.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT clock)

    # The PNGs are made from the icon art at build time, so that it stays the
    # one source of the icon; whole factors keep its pixels square and sharp.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(CLOCK_ICON_ART ${PROJECT_SOURCE_DIR}/window/MainIcon.txt)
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

    # The manual page names the version of the build; it is compressed as
    # Debian wants manual pages, without the name and time stamp that would
    # make every build's bytes differ. gzip replaces the file it packs, so it
    # packs a copy.
    find_program(CLOCK_GZIP gzip REQUIRED)
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/clock.1
                   ${PROJECT_BINARY_DIR}/generated/clock.1 @ONLY)
    set(man ${PROJECT_BINARY_DIR}/man/clock.1)
    add_custom_command(
        OUTPUT ${man}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/generated/clock.1 ${man}
        COMMAND ${CLOCK_GZIP} -9 -n -f ${man}
        DEPENDS ${PROJECT_BINARY_DIR}/generated/clock.1
        COMMENT "Compressing the manual page"
        VERBATIM)
    install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT clock)
    list(APPEND clock_desktop_files ${man}.gz)

    add_custom_target(clock_desktop_files ALL DEPENDS ${clock_desktop_files})
endif()

if(CLOCK_BACKEND STREQUAL "win32")
    install(TARGETS Clock RUNTIME DESTINATION . COMPONENT clock)
    # Notepad opens a .txt with a double click; the text reads as plain text.
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt
            COMPONENT clock)
endif()
