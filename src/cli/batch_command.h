#pragma once

// `itemsmith batch`: one item per non-blank line of a lines file, as that many presses
// would write them, all or nothing; and the recovery of writes cut short that every
// writing command runs first.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/form_options.h"

namespace CLI {
class App;
}  // namespace CLI

namespace itemsmith {

// Writes cut short are taken back before a command looks at the files, whichever pair
// they were on; a dry run writes nothing, so it only says that journals wait.
void RecoverBeforeBatch(NativePathView stateFolder, const FormOptions& options, bool dryRun,
                        std::ostream& err);

// The `batch` subcommand with its options, bound to these members.
struct BatchCommand {
  explicit BatchCommand(CLI::App& app);
  BatchCommand(const BatchCommand&) = delete;
  BatchCommand& operator=(const BatchCommand&) = delete;

  // The exit status when `batch` was chosen; -1 otherwise. Progress goes to `err` when
  // it is a terminal; without --config the form starts from `windowConfiguration`.
  int Run(std::ostream& out, std::ostream& err, bool toTerminal, NativePathView stateFolder,
          const Utf8Text& windowConfiguration);

  FormOptions options;
  NativePath linesPath;
  bool dryRun = false;
  bool save = false;                   // store the last row's identifier as key 4
  bool json = false;                   // with dryRun: the preview as JSON
  std::optional<std::string> startId;  // the first row's identifier
  CLI::App* command = nullptr;
};

}  // namespace itemsmith
