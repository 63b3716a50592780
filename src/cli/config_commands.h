#pragma once

// `itemsmith config init` writes a configuration holding the form's defaults, as the
// window's "保存配置" saves them; `itemsmith config show` lists a configuration's keys.
// Both use the window's configuration (cli/window_configuration.h) unless --config
// names another file.

#include <iosfwd>
#include <optional>

#include "platform/text_types.h"

namespace CLI {
class App;
}

namespace itemsmith {

struct ConfigCommands {
  CLI::App* init = nullptr;
  CLI::App* show = nullptr;
  std::optional<NativePath> configPath;
  bool force = false;  // init: replace a file that exists
};

// Registers "config" with its two subcommands on `app`; `commands` receives the
// choices and must outlive the parse.
void AddConfigCommands(CLI::App& app, ConfigCommands& commands);

// True when the parsed command line chose one of them.
bool ConfigCommandChosen(const ConfigCommands& commands);

// Runs the chosen one with `defaultPath` (the window's configuration) when no
// --config was given; init then creates that file's folder when missing. `out` receives
// the listing (UTF-8), `err` messages (UTF-8). Answers the exit status: refusals (a file
// that exists, cannot be written or read, or is no configuration) are kExitRefused;
// neither --config nor a `defaultPath`, or a path starting with "~" is kExitBadUsage.
int RunConfigCommand(const ConfigCommands& commands, const NativePath& defaultPath,
                     std::ostream& out, std::ostream& err);

}  // namespace itemsmith
