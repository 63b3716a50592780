# Cross-builds for 64-bit Windows with Debian's MinGW-w64 toolchain (posix threads, which
# Qt 6 and std::jthread need). ITEMSMITH_WINDOWS_PREFIX names the folder that holds the
# cross-built libraries (Qt, PCRE2, yaml-cpp, Lua, uchardet, GoogleTest), as
# scripts/build-windows-deps leaves it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ITEMSMITH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ITEMSMITH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ITEMSMITH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ITEMSMITH_MINGW_TRIPLE}-windres)

# Passed on to the try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ITEMSMITH_WINDOWS_PREFIX)
if(NOT ITEMSMITH_WINDOWS_PREFIX AND DEFINED ENV{ITEMSMITH_WINDOWS_PREFIX})
  set(ITEMSMITH_WINDOWS_PREFIX $ENV{ITEMSMITH_WINDOWS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ITEMSMITH_MINGW_TRIPLE})
if(ITEMSMITH_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ITEMSMITH_WINDOWS_PREFIX})
  # pkg-config finds the cross-built libraries only, never the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${ITEMSMITH_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under wine, each run bounded: a Windows program that waits for a
# display or a dialog under wine would otherwise hang the test run.
find_program(ITEMSMITH_WINE NAMES wine64 wine)
find_program(ITEMSMITH_TIMEOUT timeout)
if(ITEMSMITH_WINE AND ITEMSMITH_TIMEOUT)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ITEMSMITH_TIMEOUT};--kill-after=10;600;${ITEMSMITH_WINE})
endif()
