# quarry_export_only(target mapfile): a shared library exports exactly the names in its linker
# version script, whatever visibility the code it links in has.
function(quarry_export_only target mapfile)
    target_link_options(${target} PRIVATE "-Wl,--version-script=${mapfile}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${mapfile})
endfunction()

# quarry_add_gtest(name SOURCES sources... LIBS libs...): the GoogleTest executable <name> from the
# sources, linked with the libraries and with GoogleTest and GoogleMock (its main included), its
# tests registered with CTest one by one.
function(quarry_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # Tests find the source tree through a definition and the built products through the
    # environment (one variable: discovered tests take a single ENVIRONMENT entry intact).
    target_compile_definitions(${name} PRIVATE QUARRY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QUARRY_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/VersionResource.cmake)
