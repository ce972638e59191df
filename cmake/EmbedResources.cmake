# The program's resources compiled into the executable, for the backends
# whose system has no resource section of its own (platform/EmbeddedResources.h).
#
# Included by the build, it defines
#   clock_embed_resources(<owner> <table> NAME source [NAME source ...])
# which generates the table of the named sources as the object library
# <table> and puts its object onto the link line of every executable that
# links <owner>, but for a Windows program (WIN32_EXECUTABLE), which reads
# them from its resource section. The table registers itself before main:
# an archive member that nothing names would stay out of the link.
#
# Run as a script (cmake -P) with -DRESOURCES=NAME=path|... -DOUTPUT=file,
# it writes the table: each file byte for byte as a raw string literal.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    function(clock_embed_resources owner table)
        set(entries "")
        set(sources "")
        set(rest ${ARGN})
        while(rest)
            list(POP_FRONT rest name source)
            list(APPEND sources ${source})
            list(APPEND entries "${name}=${source}")
        endwhile()
        list(JOIN entries "|" entries)
        set(output ${PROJECT_BINARY_DIR}/generated/EmbeddedResourceTable.cpp)
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DRESOURCES=${entries}"
                    -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
            DEPENDS ${sources} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
            COMMENT "Embedding the form and the icon"
            VERBATIM)
        add_library(${table} OBJECT ${output})
        target_link_libraries(${table} PRIVATE clock_options clock_platform)
        set(windows_program $<BOOL:$<TARGET_PROPERTY:WIN32_EXECUTABLE>>)
        target_link_libraries(${owner} INTERFACE
                              $<$<NOT:${windows_program}>:$<TARGET_OBJECTS:${table}>>)
        add_dependencies(${owner} ${table})
    endfunction()
    return()
endif()

set(body "// Generated from the resources in window/; do not edit.\n")
string(APPEND body "#include \"platform/EmbeddedResources.h\"\n\n")
string(APPEND body "namespace {\n\nconst platform::EmbeddedResource kResources[] = {\n")
string(REPLACE "|" ";" entries "${RESOURCES}")
foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 path)
    file(READ "${path}" content)
    string(FIND "${content}" ")clockres\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${path} contains the raw string delimiter")
    endif()
    string(APPEND body "    {\"${name}\", R\"clockres(${content})clockres\"},\n")
endforeach()
string(APPEND body "};\n\n")
string(APPEND body "const platform::EmbeddedResourceRegistration kRegistration(kResources);\n\n")
string(APPEND body "} // namespace\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
