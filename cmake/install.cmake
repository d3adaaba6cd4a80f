# What `cmake --install` lays out, in the places a Linux system looks: the three programs
# in bin/, a man page each in share/man/man1/, bash completion in
# share/bash-completion/completions/ and lodforge's dialog in the desktop menu. The test
# tools, make-theater and the benchmarks stay in the build tree.
include(GNUInstallDirs)

set(THEATER_PROGRAMS lodforge meshmend rosterfix)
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
