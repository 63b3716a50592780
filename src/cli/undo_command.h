#pragma once

// `itemsmith undo`: takes back the last write the command line made to a pair of
// target files, as the window's "撤销上次写入" takes back its own, and the recording of
// each write that makes this possible.

#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/form_options.h"
#include "entries/last_write.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace itemsmith {

// Keeps `log`'s last write (of the pair in `values`) in `stateFolder` for a later undo;
// a failure is printed to `err` as a notice (the write itself stands).
void KeepLastWrite(NativePathView stateFolder, const FormValues& values, LastWriteLog& log,
                   std::ostream& err);

// The `undo` subcommand with its options, bound to these members.
struct UndoCommand {
  explicit UndoCommand(CLI::App& app);
  UndoCommand(const UndoCommand&) = delete;
  UndoCommand& operator=(const UndoCommand&) = delete;

  // The exit status when `undo` was chosen; -1 otherwise.
  int Run(std::ostream& err, NativePathView stateFolder, const Utf8Text& windowConfiguration);

  FormOptions options;
  NativePath serverPath;
  NativePath clientPath;
  CLI::App* command = nullptr;
  CLI::Option* server = nullptr;
  CLI::Option* client = nullptr;
};

// Takes back the last kept write to the pair the options name. Exit status: 0 undone,
// 1 refused (nothing to undo, a file changed since, a lock held), 2 bad options.
int RunUndo(const FormOptions& options, NativePathView stateFolder, std::ostream& err);

}  // namespace itemsmith
