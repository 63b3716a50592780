#pragma once

// Every field of the item form as a command-line option of its own, so that an item can
// be written without a configuration file: texts by name (`--id`, `--name`, ...), the
// check lists by their server codes (`--jobs Novice,Swordman`), the script and the
// description from a file or standard input.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace CLI {
class App;
}

namespace itemsmith {

struct FieldOptions {
  std::vector<std::pair<TextField, Utf8Text>> texts;  // in the order given
  std::optional<std::string> jobs;                    // codes, separated by commas
  std::optional<std::string> flags;
  std::optional<std::string> trade;
  std::optional<Utf8Text> scriptFile;  // "-": standard input
  std::optional<Utf8Text> descriptionFile;
};

// Adds the options to `command`; what the user gives lands in `fields`.
void AddFieldOptions(CLI::App& command, FieldOptions& fields);

// Sets what `fields` gives on `values` (over the configuration's). A value with a
// character the code page lacks, an unknown code or an unreadable file is refused
// with ToolError::kInvalidInput, naming the option.
Status ApplyFieldOptions(const FieldOptions& fields, FormValues& values);

}  // namespace itemsmith
