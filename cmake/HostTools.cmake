# Programs that a cross-build runs at build time are compiled for the build machine with
# its own compiler (ITEMSMITH_HOST_CXX, c++ by default) from the same source file.

find_program(ITEMSMITH_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Defines `out_var` as the path of tools/<name>.cpp built for the build machine.
function(itemsmith_host_tool name out_var)
  set(program ${CMAKE_CURRENT_BINARY_DIR}/host-tools/${name})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host-tools
    COMMAND ${ITEMSMITH_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -o ${program}
            ${CMAKE_CURRENT_SOURCE_DIR}/tools/${name}.cpp
    DEPENDS tools/${name}.cpp
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(${out_var} ${program} PARENT_SCOPE)
endfunction()
