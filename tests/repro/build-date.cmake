
# A fixture for scripts/check-reproducible.sh: a program that holds the day
# on which it was built, as `date` tells it, not SOURCE_DATE_EPOCH.
set(built_on ${PROJECT_BINARY_DIR}/generated/BuiltOn.cpp)
add_custom_command(OUTPUT ${built_on}
    COMMAND sh -c "printf 'extern const char clock_built_on[] = \"%s\";\\n' \"$(date -u +%F)\" >\"$1\"" sh ${built_on}
    VERBATIM)
target_sources(clock PRIVATE ${built_on})
