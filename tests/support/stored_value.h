#pragma once

// One key's value in a profile file's content, read as the configuration is read: by
// ProfileValuesIn, here with a list of one key.

#include <string>
#include <string_view>

#include "platform/profile_file.h"

namespace itemsmith {

inline std::string StoredValue(std::string_view content, std::string_view section,
                               const std::string& key) {
  return ProfileValuesIn(content, section, {key}).front();
}

}  // namespace itemsmith
