#pragma once

// A configuration file's keys as a person reads them: each key of the form's section
// with the caption of its field and its value decoded, then the settings' keys.

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

struct ListedKey {
  std::string key;     // "1" to "24", then the settings' keys
  CodePageText name;   // the field's caption in the window, or the setting's
  CodePageText value;  // decoded; line breaks as the two characters "\n", check lists
                       // as "position label" pairs; empty when the key is missing
};

// Every key of `content` (a configuration's text in the code page), in key order.
std::vector<ListedKey> ListConfiguration(std::string_view content);

// One line per key, "key  name  value", each ending in a line break.
CodePageText ListedKeysText(const std::vector<ListedKey>& keys);

}  // namespace itemsmith
