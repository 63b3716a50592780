#pragma once

// The tool's settings (model/tool_settings.h) in the configuration file: a section of
// their own beside the form's section "0", with readable keys and values so that an
// admin can edit them by hand. The same section keeps the form's choices that section
// "0" has no key for (config/form_choices.h). A file saved with the default settings and
// choices and without the section stays as it was: the section is written only once a
// setting or a choice differs from its default or the section is already there.
// The database folder is a path: stored as config/stored_path.h says.

#include <string>
#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "model/tool_settings.h"
#include "platform/profile_file.h"

namespace itemsmith {

inline constexpr std::string_view kSettingsSection = "itemsmith";

// The section's keys and values for `settings`, in a fixed order.
std::vector<ProfileValue> SettingsKeys(const ToolSettings& settings);

// The caption the settings dialog gives the setting a key of SettingsKeys holds (UTF-8);
// empty for any other key.
std::string_view SettingsKeyCaptionUtf8(std::string_view key);

// `content` with the settings and the choices of `values` saved, as above.
std::string WithSettings(std::string_view content, const FormValues& values);

// The settings `content` holds. A missing section or key, or a value the tool does not
// know, reads as that setting's default.
ToolSettings ParseSettings(std::string_view content);

// The words used for each choice, in the file and on the command line.
std::string_view ClientKeySpellingWord(ClientKeySpelling spelling);
std::string_view ServerEditionWord(ServerEdition edition);
std::string_view InputEncodingWord(InputEncoding encoding);
// The choice a word names; false for an unknown word (`out` unchanged).
bool ClientKeySpellingFromWord(std::string_view word, ClientKeySpelling& out);
bool ServerEditionFromWord(std::string_view word, ServerEdition& out);
bool InputEncodingFromWord(std::string_view word, InputEncoding& out);

}  // namespace itemsmith
