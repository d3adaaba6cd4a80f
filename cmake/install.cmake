# What `cmake --install` lays out, in the places a Linux system looks: the four programs
# in bin/, a man page each in share/man/man1/, bash completion in
# share/bash-completion/completions/ and lodforge's dialog in the desktop menu. The test
# tools, make-theater and the benchmarks stay in the build tree.
include(GNUInstallDirs)

set(THEATER_PROGRAMS lodforge meshmend rosterfix theaterscope)
set(THEATER_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

install(TARGETS ${THEATER_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program IN LISTS THEATER_PROGRAMS)
  install(FILES doc/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES doc/completion/${program} DESTINATION ${THEATER_COMPLETION_DIR})
endforeach()
# Without Qt lodforge is a console program, which a menu entry without a terminal cannot run.
if(Qt6_FOUND)
  install(FILES doc/desktop/lodforge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The installed tree, checked from a scratch prefix; the completion, run as bash runs it.
if(Qt6_FOUND)
  set(THEATER_WITH_DESKTOP_ENTRY 1)
else()
  set(THEATER_WITH_DESKTOP_ENTRY 0)
endif()
set(THEATER_BUILT_PROGRAMS $<TARGET_FILE:lodforge> $<TARGET_FILE:meshmend> $<TARGET_FILE:rosterfix>
  $<TARGET_FILE:theaterscope>)
add_test(NAME Install.Layout
  COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
          ${THEATER_WITH_DESKTOP_ENTRY} ${THEATER_BUILT_PROGRAMS})
add_test(NAME Install.BashCompletion
  COMMAND bash ${CMAKE_SOURCE_DIR}/doc/completion/completion_test.sh ${CMAKE_SOURCE_DIR}/doc/completion)
# cmake --install and cpack both write the build's install_manifest.txt.
set_tests_properties(Install.Layout PROPERTIES RESOURCE_LOCK install_manifest LABELS install)
set_tests_properties(Install.BashCompletion PROPERTIES LABELS install)
