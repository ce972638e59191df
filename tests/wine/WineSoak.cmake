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
# A build that leaks one object a tick, which the soak must fail:
# cmake --preset mingw -B build/mingw-leak -DCLOCK_WINE_SOAK_LEAK=PEN
# (or MENU, WINDOW; TIMER leaks a timer every hundredth tick).
set(CLOCK_WINE_SOAK_LEAK "" CACHE STRING "Object that the Wine soak leaks a tick: PEN, MENU, WINDOW, TIMER or none")

add_executable(wine_soak WineSoak.cpp Win32ResourceProbe.cpp
                         ${PROJECT_SOURCE_DIR}/tests/soak/SoakDriver.cpp)
target_include_directories(wine_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests/soak)
target_link_libraries(wine_soak PRIVATE clock_options clock_window clock_platform_win32_soak
                                        psapi)
if(CLOCK_WINE_SOAK_LEAK)
    if(NOT CLOCK_WINE_SOAK_LEAK MATCHES "^(PEN|MENU|WINDOW|TIMER)$")
        message(FATAL_ERROR "CLOCK_WINE_SOAK_LEAK is PEN, MENU, WINDOW or TIMER, not ${CLOCK_WINE_SOAK_LEAK}")
    endif()
    target_compile_definitions(wine_soak PRIVATE CLOCK_SOAK_LEAKS CLOCK_SOAK_LEAK_${CLOCK_WINE_SOAK_LEAK})
endif()
math(EXPR wine_soak_timeout "${CLOCK_WINE_SOAK_TICKS} / 100 + 120")
add_test(NAME wine_soak
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/run_soak.sh $<TARGET_FILE:wine_soak>
                 ${CLOCK_WINE_SOAK_TICKS} ${CLOCK_OBSERVER})
set_tests_properties(wine_soak PROPERTIES LABELS "wine;soak" TIMEOUT ${wine_soak_timeout})
