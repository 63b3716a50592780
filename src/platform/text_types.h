#pragma once

// What a byte string holds, named at the boundaries. Inside core every text is in the
// tool's code page (936, GBK); the window, the file system, control names and
// messages printed to a terminal use UTF-8. Both are std::string, so the alias is
// documentation that the signatures carry.

#include <string>

namespace itemsmith {

using CodePageText = std::string;  // bytes in code page 936
using Utf8Text = std::string;      // bytes in UTF-8

}  // namespace itemsmith
