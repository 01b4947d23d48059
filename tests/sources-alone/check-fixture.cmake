# Configures the fixture tree beside it (the check needs its compile commands and unity
# batches, not a build) and runs the check over it, whose report is this script's output:
#   cmake -DCHECK=<CheckSourcesCompileAlone.cmake> -DBUILD=<folder> -DCOMPILER=<C++ compiler>
#         -DNINJA=<ninja> -P check-fixture.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${BUILD} -G Ninja
    -DCMAKE_MAKE_PROGRAM=${NINJA} RESULT_VARIABLE configured OUTPUT_QUIET)
if(configured)
    message(FATAL_ERROR "the fixture tree did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DROOT=${CMAKE_CURRENT_LIST_DIR} -DCOMPILER=${COMPILER}
    -DNINJA=${NINJA} -P ${CHECK} RESULT_VARIABLE refused)
if(NOT refused)
    message(FATAL_ERROR "the check passed a tree whose files do not all compile by themselves")
endif()
