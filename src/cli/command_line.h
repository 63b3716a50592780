#pragma once

// The tool without a window: `itemsmith entry` prints one form's two texts, `itemsmith
// batch` runs a batch, `--help` and `--version` answer and exit.

#include <iosfwd>
#include <string_view>

#include "platform/install_mode.h"

namespace itemsmith {

// Exit statuses of the command line.
inline constexpr int kExitDone = 0;      // all was written (or printed)
inline constexpr int kExitRefused = 1;   // something was refused; nothing was written
inline constexpr int kExitBadUsage = 2;  // the command line itself is wrong

// Parses `argv` and runs the command. `out` receives what the command produces (the
// entries as code-page bytes, the preview table, help and version); `err` receives
// messages and progress as UTF-8. A batch keeps its journal in the user's state folder
// (CurrentUserStateFolder) and first takes back the writes that journals there show cut
// short. Never throws.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The same with the journals in `stateFolder`; empty: next to --config.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   NativePathView stateFolder);

// The same on the process's standard output and error.
int RunCommandLine(int argc, const char* const* argv);
// The same, and without --config the configuration the window keeps for `paths` (the
// program's folder, or the user's data folder when installed), when it has saved one.
int RunCommandLine(int argc, const char* const* argv, const RunPaths& paths);

// Whether the window can be opened: an X or Wayland display is named, or Qt is told
// which platform to use (QT_QPA_PLATFORM, e.g. "offscreen"). Each argument is the
// environment variable's value, or null when unset.
bool WindowCanOpen(const char* display, const char* waylandDisplay, const char* qtPlatform);

// Said instead of opening the window where none can open (UTF-8, with a line break).
inline constexpr std::string_view kNoDisplayUtf8 =
    "itemsmith: 没有图形显示（DISPLAY 和 WAYLAND_DISPLAY 都未设置），无法打开窗口。\n"
    "不用窗口也能写物品：运行 itemsmith --help 查看命令行用法。\n";

}  // namespace itemsmith
