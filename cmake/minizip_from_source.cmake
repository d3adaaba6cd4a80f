# minizip for a target that has no package of it: compiled from the contrib/minizip folder
# of Debian's zlib source package, which `./run deps` unpacks outside the tree and passes in
# THEATER_MINIZIP_SOURCE_DIR.
# Without it, the folder ./run deps unpacks into is looked in.
if(NOT THEATER_MINIZIP_SOURCE_DIR)
  if(DEFINED ENV{THEATER_DEPS_DIR})
    set(deps_dir "$ENV{THEATER_DEPS_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(deps_dir "$ENV{XDG_CACHE_HOME}/theater-tools")
  else()
    set(deps_dir "$ENV{HOME}/.cache/theater-tools")
  endif()
  file(GLOB unpacked LIST_DIRECTORIES true "${deps_dir}/zlib-*/contrib/minizip")
  list(SORT unpacked)
  list(POP_BACK unpacked found)
  set(THEATER_MINIZIP_SOURCE_DIR "${found}" CACHE PATH "contrib/minizip of the zlib sources" FORCE)
endif()
if(NOT EXISTS "${THEATER_MINIZIP_SOURCE_DIR}/unzip.c")
  message(FATAL_ERROR "THEATER_MINIZIP_SOURCE_DIR (${THEATER_MINIZIP_SOURCE_DIR}) holds no minizip "
                      "sources; ./run windows unpacks them with apt-get source zlib")
endif()
enable_language(C)
add_library(theater_minizip STATIC
  ${THEATER_MINIZIP_SOURCE_DIR}/ioapi.c
  ${THEATER_MINIZIP_SOURCE_DIR}/unzip.c
  ${THEATER_MINIZIP_SOURCE_DIR}/zip.c)
target_include_directories(theater_minizip SYSTEM PUBLIC ${THEATER_MINIZIP_SOURCE_DIR})
target_link_libraries(theater_minizip PUBLIC ZLIB::ZLIB)
# Third-party code: none of the project's warnings (or -Werror) apply to it.
set_target_properties(theater_minizip PROPERTIES COMPILE_OPTIONS "-w")
