# quarry_version_resource(target FILE_VERSION a.b.c.d PRODUCT_VERSION a.b.c.d [FILE_TYPE APP|DLL]
#                         [STRINGS name value name value ...])
# Gives a deliverable a VS_VERSIONINFO block (string table 040904B0) in the ELF section
# ".quarry_version" of its file, where the platform's version reader finds it.
function(quarry_version_resource target)
    cmake_parse_arguments(ARG "" "FILE_VERSION;PRODUCT_VERSION;FILE_TYPE" "STRINGS" ${ARGN})
    set(file_type 1)
    if(ARG_FILE_TYPE STREQUAL "DLL")
        set(file_type 2)
    endif()
    set(description "FileVersion=${ARG_FILE_VERSION}\nProductVersion=${ARG_PRODUCT_VERSION}\nFileType=${file_type}\n")
    list(LENGTH ARG_STRINGS string_count)
    if(string_count GREATER 0)
        math(EXPR last "${string_count} - 1")
        foreach(index RANGE 0 ${last} 2)
            math(EXPR value_index "${index} + 1")
            list(GET ARG_STRINGS ${index} name)
            list(GET ARG_STRINGS ${value_index} value)
            string(APPEND description "String:${name}=${value}\n")
        endforeach()
    endif()
    set(description_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.txt)
    set(source_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
    file(CONFIGURE OUTPUT ${description_file} CONTENT "${description}")
    add_custom_command(OUTPUT ${source_file}
        COMMAND quarry_versiongen ${description_file} ${source_file}
        DEPENDS quarry_versiongen ${description_file}
        COMMENT "Version block of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source_file})
endfunction()

# The generator runs on the build machine while the deliverables are built.
if(NOT TARGET quarry_versiongen)
    add_executable(quarry_versiongen ${CMAKE_CURRENT_LIST_DIR}/../platform/system/tools/VersionBlockGen.cpp)
    set_target_properties(quarry_versiongen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()
