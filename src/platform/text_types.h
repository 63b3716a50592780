#pragma once

// What a byte string holds, named at the boundaries. Inside core every text is in the
// tool's code page (936, GBK); the window, control names and messages (Status, notices,
// what a terminal shows) use UTF-8. Paths are neither: they are the file system's own bytes. All
// are std::string, so the alias is documentation that the signatures carry.

#include <string>
#include <string_view>

namespace itemsmith {

using CodePageText = std::string;  // bytes in code page 936
using Utf8Text = std::string;      // bytes in UTF-8
// A path as the file system holds it, never converted to the code page: a name the code
// page lacks (Hangul, emoji) would otherwise turn into "?" and name another file. On
// Linux that is UTF-8 as the window (QFile::encodeName) and terminals use; a path from
// the command line is taken as given, and a message (UTF-8) shows it as it is.
using NativePath = std::string;
using NativePathView = std::string_view;  // a NativePath passed without a copy

}  // namespace itemsmith
