#pragma once

// Checks on a server entry's lines as text, for what the server's YAML reader
// (rapidyaml) reads differently from yaml-cpp, which the node checks use. Internal to
// validate/.

#include <string_view>

#include "platform/status.h"

namespace itemsmith {

// Every block scalar ("key: |", with or without chomping and indentation signs) must
// have a first non-blank line deeper than its key. Without one the server's reader
// takes the indentation of whatever line comes next, even a shallower one, so the
// entries that follow in the file become the block's text; a first line only as deep
// as the key is dropped. yaml-cpp reads an empty block as an empty text and refuses a
// shallow line, so the node checks alone would let the first case through.
Status CheckBlockScalars(std::string_view serverEntry);

}  // namespace itemsmith
