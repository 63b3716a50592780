#pragma once

// The tool without a window: `itemsmith entry` prints one form's two texts, `itemsmith
// batch` runs a batch, `--help` and `--version` answer and exit.

#include <iosfwd>
#include <string_view>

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

// The same with the journals in `stateFolder` (code page); empty: next to --config.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   std::string_view stateFolder);

// The same on the process's standard output and error.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace itemsmith
