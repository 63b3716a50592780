#pragma once

// The form saved in the configuration file next to the program, and read back. Keys
// "1" to "24" of section "0" hold 21 text fields and the three check lists. Line breaks
// are stored as "qv-/n-qv"; the description and the script also store each blank as
// "st-k-qv", so their indentation survives; a check list is stored as "|n" for each
// checked item, counted from 1. The tool's settings have a section of their own
// (config/settings_section.h). Keys 5 and 6 hold the target paths in the code page, and
// a path the code page lacks also in the tool's section (config/stored_path.h).
//
// Values in, bytes out, and back: the window takes the form's values on its GUI thread
// and shows what a load answers there; the command line uses values of its own.

#include <string>
#include <string_view>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/status.h"

namespace itemsmith {

// `programFolder` + "/qv_configure.ini"; the folder has no trailing "/".
NativePath ConfigurationPath(NativePathView programFolder);

// The folder of a configuration file's `path`, without a trailing "/" ("." for a bare
// file name): where the batch keeps its journal.
NativePath ConfigurationFolder(NativePathView path);

// The file's bytes once `values` are saved into a file that held `existing`: the 24
// keys set in section "0", the settings in theirs, every other line kept.
std::string SerializeConfiguration(const FormValues& values, std::string_view existing = {});

// What loading a file of `content` changes on the form: every one of the 21 text
// fields (a missing key empties its field), the stored check-list items, which are
// checked (nothing is unchecked), and the settings (defaults where none are stored).
FieldUpdates ParseConfiguration(std::string_view content);

// Saves `values` to the file at `path` in one update: a failure leaves the
// old file as it was and answers "配置未保存：", the path and the reason.
Status SaveConfiguration(const FormValues& values, NativePathView path);

// Stores `itemId` as the identifier's key (4) of the configuration at `path` (code
// page) in one update, every other line of the file kept as it is (a file an editor
// saved in UTF-8 is saved back in GBK, as SaveConfiguration does). Saving a whole form
// instead would also write the keys and settings the file leaves out and re-encode
// texts it stores in other ways. A missing file, or one without section "0", is refused
// and left as it is: the identifier alone would load every other key empty. Fails as
// SaveConfiguration does.
Status SaveConfiguredItemId(std::string_view itemId, NativePathView path);

// The content of the configuration file at `path`, in the code page, read and
// refused as LoadConfiguration below reads and refuses it.
Result<std::string> ReadConfigurationText(NativePathView path, bool mustExist,
                                          bool mustBeConfiguration);

// What a load of the file at `path` changes. A file that cannot be read is
// refused with "配置未载入：", the path and the reason. A missing file empties the text
// fields as a file without keys does, or is refused as well when `mustExist`. With
// `mustBeConfiguration`, a file that is no configuration (UTF-16, NUL bytes, section
// lines that are not code-page text, no section "0") is refused too, as
// ToolError::kNotFound, instead of loading as an empty form.
Result<FieldUpdates> LoadConfiguration(NativePathView path, bool mustExist = false,
                                       bool mustBeConfiguration = false);

}  // namespace itemsmith
