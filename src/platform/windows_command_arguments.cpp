#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "platform/command_arguments.h"
#include "platform/windows_text.h"

namespace itemsmith {

CommandArguments::CommandArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    // An empty argument stays one: NarrowPath answers "" for it as well.
    for (int i = 0; i < count; ++i) texts_.push_back(NarrowPath(wide[i]));
    LocalFree(wide);
  } else {
    // Out of memory: the runtime's arguments, right for the ANSI code page's characters.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) texts_.emplace_back(argv[i]);
  }
  PointAtTexts();
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

void LeaveOwnConsole() {
  // One process attached: the console was made for this program alone.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace itemsmith
