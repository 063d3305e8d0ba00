# The shared library exports exactly the two functions, and the public header is valid C.
if(NOT WIN32)
  add_test(NAME ExportTable.OnlyTheTwoFunctions
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:QEVOR_ZOVOC>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_exports.cmake)
  add_test(NAME PublicHeader.CompilesAsC
           COMMAND ${CMAKE_C_COMPILER} -std=c99 -Wall -Wextra -Werror -pedantic
                   -I${CMAKE_SOURCE_DIR}/include -o ${CMAKE_CURRENT_BINARY_DIR}/c_header_check
                   ${CMAKE_CURRENT_SOURCE_DIR}/scripts/c_header_check.c $<TARGET_FILE:QEVOR_ZOVOC>)
endif()
