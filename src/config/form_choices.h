#pragma once

// The form's choices that "保存配置" keeps in the tool's own section beside the
// settings (config/settings_section.h): the main type, subtype and location by their
// items' codes, the gender as a word, and whether "ID自增+" is checked. Section "0"
// stays as it always was, so files of either kind keep loading.

#include <string>
#include <string_view>
#include <vector>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/profile_file.h"

namespace itemsmith {

// The section's keys for the choices `values` hold, in a fixed order.
std::vector<ProfileValue> FormChoiceKeys(const FormValues& values);

// Whether `values` hold the choices of a fresh form (DefaultFormValues): such a form
// needs none of these keys.
bool HasDefaultChoices(const FormValues& values);

// The caption the window gives the choice a key of FormChoiceKeys holds (UTF-8); empty
// for any other key.
std::string_view FormChoiceKeyCaptionUtf8(std::string_view key);

// The choices stored in `content`, as updates: a missing key or an empty value changes
// nothing. A value the tool does not know changes nothing either and adds a notice
// naming it to `updates.notices`; so do a subtype and location stored beside an unknown
// main type, since they belong to it.
void ParseFormChoices(std::string_view content, FieldUpdates& updates);

// The words for the gender list's positions, in the file and on the command line.
std::string_view GenderWord(int position);
// The position a gender word names, or -1.
int GenderFromWord(std::string_view word);

}  // namespace itemsmith
