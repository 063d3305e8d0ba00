# The tests of the Windows build. gtest and gmock are compiled from their sources with the
# cross compiler. OpenSSL, pugixml and iconv do not exist for MinGW, so a test whose source
# includes any of them stays Linux-only, as does one that includes POSIX headers. The tests that
# sign, verify or read the certificate run against the MSVC-ABI stand-ins of the signing key
# and the certificate decoder (emulator/key/win), built beside the test programs. The
# programs left out, each with its reason, are written to tests_not_run_under_wine.txt in the
# build folder, which the Windows step prints.
# The end-to-end tests load the cross-built emulated device, TaxZovoBase.dll, from the folder
# of the test programs (bin), where its default profile is compiled in.
# Each test program is one ctest test run once under Wine: every Wine process start costs
# seconds, so the cases of a program are not started one by one.
set(ZV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest sources for the cross build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${ZV_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ZV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Private Wine prefix of the tests")
# GBK (code page 936) is the ANSI code page of the programs under test.
set(ZV_WINE_ENVIRONMENT WINEPREFIX=${ZV_WINE_PREFIX} WINEDEBUG=-all WINEARCH=win32
    LANG=zh_CN.GBK LC_ALL=zh_CN.GBK)
set(ZV_LINUX_ONLY_INCLUDES
    "openssl/|pugixml|iconv|dlfcn|unistd|sys/|pthread")

file(GLOB ZV_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cc)
add_library(zv_test_support STATIC ${ZV_TEST_SUPPORT})
target_include_directories(zv_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(zv_test_support PRIVATE ${ZV_WARNINGS} ${ZV_CHARSET})
target_link_libraries(zv_test_support PUBLIC zv_core zv_client gtest gmock)
target_compile_definitions(zv_test_support PUBLIC
  ZV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
  ZV_BUILD_LIB_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  ZV_BUILD_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# Why the test `src` cannot run under Wine, in `out`; empty when it can.
function(zv_wine_exclusion src out)
  file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include")
  set(reason "")
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "_posix_test$")
    set(reason "tests what POSIX alone does (fork, resource limits, named pipes)")
  elseif(includes MATCHES "openssl/")
    set(reason "compares with OpenSSL as an oracle")
  elseif(includes MATCHES "pugixml")
    set(reason "compares with pugixml as an oracle")
  elseif(includes MATCHES "${ZV_LINUX_ONLY_INCLUDES}")
    set(reason "includes ${CMAKE_MATCH_0}, which MinGW lacks")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

set(ZV_NOT_RUN_UNDER_WINE "")
file(GLOB ZV_TEST_SOURCES CONFIGURE_DEPENDS ${ZV_TEST_GLOBS})
foreach(src ${ZV_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  zv_wine_exclusion(${src} reason)
  if(reason)
    string(APPEND ZV_NOT_RUN_UNDER_WINE "${name}: ${reason}\n")
    continue()
  endif()
  add_executable(${name} ${src})
  target_compile_options(${name} PRIVATE ${ZV_WARNINGS} ${ZV_CHARSET})
  target_link_libraries(${name} PRIVATE zv_test_support gtest_main gmock)
  foreach(dep QEVOR_ZOVOC TaxZovoBase Sm2Clt decodecert)
    if(TARGET ${dep})
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZV_WINE_ENVIRONMENT}" TIMEOUT 300)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/tests_not_run_under_wine.txt "${ZV_NOT_RUN_UNDER_WINE}")
