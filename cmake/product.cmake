# QEVOR_ZOVOC: on Linux libQEVOR_ZOVOC.so exporting only ZV_OperateDisk and ZV_FreeMemory.
add_library(QEVOR_ZOVOC SHARED src/framework/product.c)
target_include_directories(QEVOR_ZOVOC PRIVATE include)
if(WIN32)
  set_target_properties(QEVOR_ZOVOC PROPERTIES PREFIX "" OUTPUT_NAME QEVOR_ZOVOC)
  target_sources(QEVOR_ZOVOC PRIVATE ${CMAKE_SOURCE_DIR}/src/framework/QEVOR_ZOVOC.def)
  target_link_libraries(QEVOR_ZOVOC PRIVATE -Wl,--whole-archive zv_core -Wl,--no-whole-archive)
else()
  target_link_libraries(QEVOR_ZOVOC PRIVATE -Wl,--whole-archive zv_core -Wl,--no-whole-archive
                        ${CMAKE_DL_LIBS} pthread
                        -Wl,--version-script=${CMAKE_SOURCE_DIR}/src/framework/exports.map
                        -Wl,--no-undefined)
  set_target_properties(QEVOR_ZOVOC PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/framework/exports.map)
endif()
