# The Debian package of the installed tree (`./run package`, or cpack -G DEB in a build
# directory). Its dependencies come from dpkg-shlibdeps, so they follow what the programs
# were linked with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME theater-tools)
set(CPACK_PACKAGE_VENDOR "Theater tools team")
set(CPACK_PACKAGE_CONTACT "Theater tools team <theater-tools@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds, patches and registers terrain theaters of a flight simulator")
# The package's long description; each line goes under the summary, indented as dpkg wants.
set(CPACK_PACKAGE_DESCRIPTION "lodforge builds a theater's derived levels 0, 1, 3, 4 and 5 with their normals,
and its far-tile textures, from the level 2 an author supplies.
meshmend patches an installed theater's elevations from DED files, 24-bit BMPs,
saved elevation files or other levels, and recalculates normals.
rosterfix adds or removes a theater's line in the simulator's theater.lst.
theaterscope looks inside a theater and checks it, without changing it.
The simulator's registry is read from the Wine prefix's system.reg.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's windows need a platform plugin, which no program links against; without one the
# programs fall back to the console.
if(Qt6_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-qpa-plugins)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The package made from this build and unpacked into a scratch root.
add_test(NAME Install.DebianPackage
  COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
          ${THEATER_WITH_DESKTOP_ENTRY} ${THEATER_BUILT_PROGRAMS})
set_tests_properties(Install.DebianPackage PROPERTIES RESOURCE_LOCK install_manifest LABELS install)
