#pragma once

// The keys of the configuration's section "0": which field each holds, how its value is
// stored, and the caption the window shows beside that field. Reading, writing and the
// command line's listing all follow this table.

#include <span>
#include <string>
#include <string_view>

#include "model/form_controls.h"

namespace itemsmith {

inline constexpr std::string_view kConfigurationSection = "0";

enum class ConfigKeyKind {
  kText,
  kPath,       // a target path: stored in the code page, see config/stored_path.h
  kMultiLine,  // blanks stored as a marker too, so the indentation is kept
  kCheckList,
};

struct ConfigKey {
  std::string_view key;
  std::string_view captionUtf8;  // as the window labels the field, without the colon
  TextField text;                // a text key's field
  CheckListField checkList;      // a check list's field
  ConfigKeyKind kind;
  PathField path = nullptr;  // a path key's field
};

// Keys "1" to "24" in key order, which is also the order of reading and writing.
std::span<const ConfigKey> ConfigurationKeyTable();

// A value as stored for the file (line breaks and, in multi-line values, blanks as
// markers) and back (line breaks as CR LF).
std::string EncodeConfigurationText(std::string_view text, ConfigKeyKind kind);
CodePageText DecodeConfigurationText(std::string_view stored, ConfigKeyKind kind);

}  // namespace itemsmith
