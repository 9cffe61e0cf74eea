# Regenerates the codeword pattern table into the build folder and compares it byte for byte with
# the committed encoder/src/CodewordPatterns.cpp. Run by CTest (encoder/CMakeLists.txt):
#   cmake -DPYTHON=<python3> -DGENERATOR=<generate_patterns.py> -DDATA=<data file>
#         -DCOMMITTED=<CodewordPatterns.cpp> -DOUTPUT=<file in the build folder> -P CheckCodewordPatterns.cmake
foreach(variable PYTHON GENERATOR DATA COMMITTED OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckCodewordPatterns.cmake needs -D${variable}=...")
    endif()
endforeach()

execute_process(COMMAND ${PYTHON} ${GENERATOR} ${DATA} ${OUTPUT} RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} refused ${DATA} (${generated})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} differs from what the generator makes of ${DATA} (${OUTPUT}). "
                        "Regenerate it from the top of the repository with\n"
                        "  python3 encoder/tools/generate_patterns.py encoder/tools/pdf417-codeword-patterns.txt "
                        "encoder/src/CodewordPatterns.cpp")
endif()
