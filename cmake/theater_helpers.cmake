# theater_add_tests(NAME name [SETS_REGISTRY] SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable per subsystem, its cases registered with CTest and labelled
# with the executable's name (so `ctest -L name` runs one of them). SETS_REGISTRY: its
# cases set the simulator's registry values, which on Windows are one registry for the
# whole Wine prefix, so there they take turns with every other such case.
function(theater_add_tests)
  cmake_parse_arguments(T "SETS_REGISTRY" "NAME" "SOURCES;LIBS" ${ARGN})
  set(lock "")
  set(discovery "")
  if(WIN32)
    if(T_SETS_REGISTRY)
      set(lock RESOURCE_LOCK simulator_registry)
    endif()
    # Listing the cases runs the executable under Wine: at test time, in the test's prefix.
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    THEATER_BINARY_DIR="${CMAKE_BINARY_DIR}"
    THEATER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # One value per property: discovery writes list values as separate arguments.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 ${discovery}
    PROPERTIES LABELS ${T_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "THEATER_UI=set:console" ${lock})
endfunction()

# theater_link_qt_front_end(PROGRAM LIB)
# A program linked with its Qt front end LIB; its main sees THEATER_WITH_QT, the one macro
# that says a Qt front end is there to pick.
function(theater_link_qt_front_end PROGRAM LIB)
  target_link_libraries(${PROGRAM} PRIVATE ${LIB})
  target_compile_definitions(${PROGRAM} PRIVATE THEATER_WITH_QT)
endfunction()

# theater_windowed_program(PROGRAM)
# On Windows a program that shows windows is a GUI-subsystem executable: started from the
# desktop it opens no console window; started from a console it attaches to it and prints
# there (platform::StartProgram).
function(theater_windowed_program PROGRAM)
  if(WIN32)
    set_target_properties(${PROGRAM} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()
