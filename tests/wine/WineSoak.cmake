# The soak of the Windows build: the real clock window under Wine, ticks of
# a 1 ms timer in a private Xvfb with openbox, GDI and USER objects and
# memory checked flat from tick 1,000 on.
#
# Windows raises timer intervals below 10 ms to 10 ms, and Wine does too.
# The soak runs the backend's own sources, built again with a floor of 1 ms:
# the same loop and drawing, ticking as fast as Wine draws.
get_target_property(win32_sources clock_platform_win32 SOURCES)
list(TRANSFORM win32_sources PREPEND ${PROJECT_SOURCE_DIR}/platform/win32/)
add_library(clock_platform_win32_soak STATIC ${win32_sources})
target_compile_definitions(clock_platform_win32_soak PRIVATE CLOCK_WIN32_TIMER_FLOOR_MS=1)
target_link_libraries(clock_platform_win32_soak PUBLIC clock_platform user32 gdi32
                      PRIVATE clock_options)

# More ticks than Wine's GDI table has entries (65,536), so that a leak of
# one object a tick would run it out even if no figure showed it.
set(CLOCK_WINE_SOAK_TICKS 70000 CACHE STRING "Ticks of the Wine soak (at least 11000)")

# The soak, and builds of it that leak one object a tick, which it must fail
# for that object: a pen (GDI), a menu and a window (USER), and a timer
# every hundredth tick. The leaks show from the checkpoint at N / 10 on, so
# the leaking builds soak the fewest ticks.
set(CLOCK_WINE_SOAK_LEAK_TICKS 11000)
set(wine_soak_leak_failure_pen "FAIL  GDI objects: ")
set(wine_soak_leak_failure_menu "FAIL  menus, cursors and icons: ")
set(wine_soak_leak_failure_window "FAIL  windows: ")
set(wine_soak_leak_failure_timer "FAIL  timers: ")

add_library(wine_soak_driver STATIC Win32ResourceProbe.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/soak/SoakDriver.cpp)
target_include_directories(wine_soak_driver PUBLIC ${PROJECT_SOURCE_DIR}/tests/soak)
target_link_libraries(wine_soak_driver PRIVATE clock_options
                                       PUBLIC clock_window clock_platform_win32_soak psapi)

function(clock_wine_soak name ticks)
    add_executable(${name} WineSoak.cpp)
    target_link_libraries(${name} PRIVATE clock_options wine_soak_driver)
    math(EXPR timeout "${ticks} / 100 + 120")
    set(run bash ${CMAKE_CURRENT_SOURCE_DIR}/run_soak.sh $<TARGET_FILE:${name}> ${ticks}
            ${CLOCK_OBSERVER})
    if(ARGC GREATER 2)
        string(TOUPPER ${ARGV2} leak)
        target_compile_definitions(${name} PRIVATE CLOCK_SOAK_LEAKS CLOCK_SOAK_LEAK_${leak})
        add_test(NAME ${name}_must_fail
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/lib/must_fail.sh
                         "${wine_soak_leak_failure_${ARGV2}}" ${run})
        set_tests_properties(${name}_must_fail PROPERTIES LABELS "wine;soak" TIMEOUT ${timeout})
    else()
        add_test(NAME ${name} COMMAND ${run})
        set_tests_properties(${name} PROPERTIES LABELS "wine;soak" TIMEOUT ${timeout})
    endif()
endfunction()

clock_wine_soak(wine_soak ${CLOCK_WINE_SOAK_TICKS})
foreach(leak pen menu window timer)
    clock_wine_soak(wine_soak_leak_${leak} ${CLOCK_WINE_SOAK_LEAK_TICKS} ${leak})
endforeach()
