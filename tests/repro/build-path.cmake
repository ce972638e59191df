
# A fixture for scripts/check-reproducible.sh: a program that holds the
# path of its build directory, as a build that compiled its generated
# sources by their full names would.
file(WRITE ${PROJECT_BINARY_DIR}/generated/BuiltIn.cpp
     "extern const char clock_built_in[] = \"${PROJECT_BINARY_DIR}\";\n")
target_sources(clock PRIVATE ${PROJECT_BINARY_DIR}/generated/BuiltIn.cpp)
