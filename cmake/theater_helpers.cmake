# theater_add_tests(NAME name SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable per subsystem, its cases registered with CTest and labelled
# with the executable's name (so `ctest -L name` runs one of them).
function(theater_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    THEATER_BINARY_DIR="${CMAKE_BINARY_DIR}"
    THEATER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # One value per property: discovery writes list values as separate arguments.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "THEATER_UI=set:console")
endfunction()

# theater_link_qt_front_end(PROGRAM LIB)
# A program linked with its Qt front end LIB; its main sees THEATER_WITH_QT, the one macro
# that says a Qt front end is there to pick.
function(theater_link_qt_front_end PROGRAM LIB)
  target_link_libraries(${PROGRAM} PRIVATE ${LIB})
  target_compile_definitions(${PROGRAM} PRIVATE THEATER_WITH_QT)
endfunction()
