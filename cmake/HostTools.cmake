# Programs that a cross-build runs at build time are compiled for the build machine with
# its own compiler (ITEMSMITH_HOST_CXX, c++ by default) from the same source file.

find_program(ITEMSMITH_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The build machine's Qt Widgets, for a tool that reads Qt's own resources: its compile and
# link flags from the build machine's pkg-config (the toolchain points pkg-config at the
# cross-built libraries).
function(itemsmith_host_qt_flags out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_SYSROOT_DIR
            PKG_CONFIG_LIBDIR=/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/lib/pkgconfig:/usr/share/pkgconfig
            pkg-config --cflags --libs Qt6Widgets
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The build machine's Qt 6 Widgets is needed to build tools that run "
      "during the build: install qt6-base-dev")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out_var} -fPIC ${flags} PARENT_SCOPE)
endfunction()

# Defines `out_var` as the path of tools/<name>.cpp built for the build machine; with QT
# after the name, linked with the build machine's Qt Widgets.
function(itemsmith_host_tool name out_var)
  set(flags "")
  if("QT" IN_LIST ARGN)
    itemsmith_host_qt_flags(flags)
  endif()
  set(program ${CMAKE_CURRENT_BINARY_DIR}/host-tools/${name})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host-tools
    COMMAND ${ITEMSMITH_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -o ${program}
            ${CMAKE_CURRENT_SOURCE_DIR}/tools/${name}.cpp ${flags}
    DEPENDS tools/${name}.cpp
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(${out_var} ${program} PARENT_SCOPE)
endfunction()
