# sup_add_gtest(NAME SOURCES a.cpp b.cpp LIBS target... [QT_MAIN] [SERIAL] [LABELS l...] [FIXTURES f...])
# One GoogleTest binary; its tests are discovered when CTest runs (so discovery needs
# no display) and each carries a timeout so that a hang ends the test, not the run.
# QT_MAIN: the binary runs inside a QApplication with an application object and a main
# window, every message box recorded (tests/support/qt). SERIAL: its tests run alone, for a
# test that restarts a server the other tests share.
#
# LABELS timing marks a program whose tests wait on files, clocks, threads or the network;
# the test command runs those again, in random order, to catch a test that passes only by
# the timing of one run.
function(sup_add_gtest name)
  cmake_parse_arguments(ARG "QT_MAIN;SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
