# theater_add_tests(NAME name SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable per subsystem, its cases registered with CTest.
function(theater_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    THEATER_BINARY_DIR="${CMAKE_BINARY_DIR}"
    THEATER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;THEATER_UI=console")
endfunction()
