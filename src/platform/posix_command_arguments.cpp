/*
 * Arguments are copied up to argc or the first null pointer; the console calls do nothing on
 * POSIX.
 */
#include "platform/command_arguments.h"

namespace itemsmith {

CommandArguments::CommandArguments(int argc, const char* const* argv) {
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) texts_.emplace_back(argv[i]);
  PointAtTexts();
}

void UseUtf8Console() {}

void LeaveOwnConsole() {}

}  // namespace itemsmith
