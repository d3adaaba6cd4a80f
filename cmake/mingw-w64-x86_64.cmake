# Cross build for Windows x64 with Debian's MinGW-w64 (posix thread model, so std::thread
# and std::mutex work); the programs and tests run under Wine's 64-bit loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(THEATER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${THEATER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${THEATER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${THEATER_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${THEATER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable carries its C and C++ runtimes: nothing but the system's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test discovery and ctest start the executables through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_run.sh)

# zlib from libz-mingw-w64-dev comes as a DLL and a static library: the static one.
set(ZLIB_USE_STATIC_LIBS ON)
