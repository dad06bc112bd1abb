# The test programs' common headers (tests/support/pch/TestHeaders.h), precompiled once by the
# program sup_test_headers and reused by every test program whose compile flags agree with it.
# Left out with a compiler cache (CMAKE_CXX_COMPILER_LAUNCHER), which does better for a build
# that is repeated and cannot cache a file compiled against a precompiled header, and in the
# optimised builds: there GCC 12 inlines the standard library's string code differently with
# them and gives false -Warray-bounds warnings in the test programs.
set(SUP_TEST_PCH_DEFAULT ON)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(SUP_TEST_PCH_DEFAULT OFF)
endif()
option(SUP_TEST_PCH "Precompile the headers the test programs share (debug builds)" ${SUP_TEST_PCH_DEFAULT})

function(sup_add_test_headers)
  if(NOT SUP_TEST_PCH OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  find_package(nlohmann_json REQUIRED)
  set(hosts sup_test_headers)
  if(SUP_SANITIZE)
    # For the programs that load the screen module (sup_uses_screen_module).
    list(APPEND hosts sup_test_headers_novptr)
  endif()
  foreach(host IN LISTS hosts)
    add_executable(${host} ${PROJECT_SOURCE_DIR}/tests/support/pch/PchHost.cpp)
    sup_target_defaults(${host})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock Qt6::Core nlohmann_json::nlohmann_json)
    target_compile_definitions(${host} PRIVATE
      SUP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SUP_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_precompile_headers(${host} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/pch/TestHeaders.h)
  endforeach()
  if(SUP_SANITIZE)
    target_compile_options(sup_test_headers_novptr PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()

# The state folder of the fixture postgres_own (tests/support/postgres).
set(SUP_PGTEST_OWN_STATE ${PROJECT_BINARY_DIR}/pgtest-own)

# sup_add_gtest(NAME SOURCES a.cpp b.cpp LIBS target... [QT_MAIN] [SERIAL] [OWN_POSTGRES] [LABELS l...]
#               [FIXTURES f...])
# One GoogleTest binary; its tests are discovered when CTest runs (so discovery needs
# no display) and each carries a timeout so that a hang ends the test, not the run.
# QT_MAIN: the binary runs inside a QApplication with an application object and a main
# window, every message box recorded (tests/support/qt). SERIAL: its tests run alone, for a
# test that restarts a server the other tests share. OWN_POSTGRES (instead of FIXTURES postgres):
# its tests restart, stop or freeze their PostgreSQL server, so they get one of their own (the
# fixture postgres_own, whose state folder is the macro SUP_PGTEST_OWN_STATE; the program names
# it to PgTestServer in SUP_PGTEST_STATE) and run one at a time, beside the other tests.
#
# LABELS timing marks a program whose tests wait on files, clocks, threads or the network;
# the test command runs those again, in random order, to catch a test that passes only by
# the timing of one run.
function(sup_add_gtest name)
  cmake_parse_arguments(ARG "QT_MAIN;SERIAL;OWN_POSTGRES" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  sup_target_defaults(${name})
  if(ARG_QT_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qt_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # Where the sources and the build tree are: the macros SUP_SOURCE_DIR and SUP_BINARY_DIR.
  target_compile_definitions(${name} PRIVATE
    SUP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SUP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(TARGET sup_test_headers)
    # Compiled as the headers were: against Qt Core, position-independent as Qt wants.
    target_link_libraries(${name} PRIVATE Qt6::Core)
    target_precompile_headers(${name} REUSE_FROM sup_test_headers)
    # The file of the program's generated meta-object code is nearly empty: loading the
    # precompiled headers would cost it more than they save.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # A user text the code asks for and the table lacks stops the test (usertexts::onMissingKey).
  set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "SUP_STRICT_USER_TEXTS=set:1")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_OWN_POSTGRES)
    list(APPEND props FIXTURES_REQUIRED postgres_own RESOURCE_LOCK postgres_own)
    target_compile_definitions(${name} PRIVATE SUP_PGTEST_OWN_STATE="${SUP_PGTEST_OWN_STATE}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
