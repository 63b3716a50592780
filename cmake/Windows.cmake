# Settings for a build for Windows (MinGW-w64, cmake/mingw-w64-x86_64.cmake).

# The wide-character Win32 calls by default, 64-bit file offsets (off_t) in the C
# runtime's POSIX functions, and Windows 10's API.
target_compile_definitions(itemsmith_core PUBLIC
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 _FILE_OFFSET_BITS=64)
# CommandLineToArgvW, for the command line's arguments in UTF-8.
target_link_libraries(itemsmith_core PUBLIC shell32)

# CLI11 is header-only: its headers from the build machine's libcli11-dev, copied into
# the build folder, because the build machine's include folder as a whole must not come
# before MinGW's own headers.
find_path(ITEMSMITH_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${ITEMSMITH_CLI11_INCLUDE}/CLI DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/cli11-headers)
target_include_directories(itemsmith_core SYSTEM PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/cli11-headers)

# Programs carry the C and C++ runtimes and the thread library inside: a test program runs
# under wine, and the command line alone, with no DLL beside it.
set(ITEMSMITH_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
