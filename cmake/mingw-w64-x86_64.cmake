# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads
# variant: g++-mingw-w64-x86-64-posix, zlib from libz-mingw-w64-dev):
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
# Everything is linked statically, so linecutter.exe needs no DLL beyond
# Windows' own. The programs that the build runs (the seal tool) and the tests
# run under wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LINECUTTER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LINECUTTER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LINECUTTER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LINECUTTER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LINECUTTER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The static zlib, never zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# Debian names wine's 64-bit loader wine64 (on PATH from the wine package, or
# only in /usr/lib/wine).
find_program(LINECUTTER_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(LINECUTTER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINECUTTER_WINE})
endif()
