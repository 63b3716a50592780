#pragma once

// The form values that the configuration file does not store, given on the command
// line by code, and the form they complete.

#include <optional>
#include <string>
#include <vector>

#include "cli/field_options.h"
#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace CLI {
class App;
}

namespace itemsmith {

struct FormOptions {
  // The configuration to start from: --config, which must exist; without it the one the
  // window keeps (`defaultConfigPath`), when there is one; else the form's defaults.
  std::optional<NativePath> configPath;
  NativePath defaultConfigPath;
  std::optional<NativePath> serverPath;  // else key 6 of the configuration
  std::optional<NativePath> clientPath;  // else key 5
  std::optional<std::string> mainType;   // codes, e.g. "Weapon", "1hSword", "Right_Hand"
  std::optional<std::string> subType;
  std::optional<std::string> location;
  std::optional<std::string> gender;  // "any", "male", "female"
  bool noRefine = false;
  std::optional<bool> autoIncrement;  // else the configuration's "ID自增+"
  // The tool's settings, else the configuration's (config/settings_section.h words).
  std::optional<std::string> clientKeys;  // "follow-file", "DiSPlayName", "DisplayName"
  std::optional<NativePath> serverDatabase;
  std::optional<std::string> edition;  // "renewal", "pre-renewal"
  std::optional<bool> replaceOfficialItems;
  std::optional<std::string> inputEncoding;  // "detect", "UTF-8", "GBK", "Windows-1252"
  FieldOptions fields;                       // every field of the form, by name
};

// Adds the options of `FormOptions` to `command`: the configuration, the list choices,
// every field (cli/field_options.h) and the settings.
void AddFormOptions(CLI::App& command, FormOptions& options);

// A path option's value: the argument's bytes as given (NativePath, never converted to
// the code page), or why it cannot be (ToolError::kInvalidInput, naming `option`): a "~"
// the shell left unexpanded (quoted, or after "=") would name a folder called "~".
Result<NativePath> PathOptionText(std::string_view option, const std::string& value);

// The configuration file `options` start from: --config, else the window's; empty when
// there is none.
NativePath ConfigurationOf(const FormOptions& options);

// The form as the window would hold it after start-up, "载入上次配置" from the
// configuration file (ConfigurationOf; none: the defaults; its stored main type,
// subtype, location, gender and "ID自增+" included) and the choices and fields in
// `options`. A stored choice the tool does not know keeps the default and adds its
// notice to `notices` when given. An unknown code is refused with the
// valid ones listed; a configuration file that cannot be read, or that is no
// configuration (LoadConfiguration's `mustBeConfiguration`), is refused too. The
// status's code tells which: ToolError::kInvalidInput for a bad code, a system error
// for an unreadable file, ToolError::kNotFound for a file that is no configuration.
Result<FormValues> FormFromOptions(const FormOptions& options,
                                   std::vector<Utf8Text>* notices = nullptr);

}  // namespace itemsmith
