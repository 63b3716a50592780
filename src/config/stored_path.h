#pragma once

// Paths in the configuration file. The file is GBK, as files in use hold it, and a path
// (NativePath, the file system's bytes) is stored in it in the code page, so that files
// whose paths GBK holds keep their bytes. A path GBK cannot hold (Hangul, emoji) would
// turn into "?" there and name another file once loaded: it is stored a second time in
// the tool's own section, its bytes escaped so that the file stays GBK, and the
// code-page key holds the lossy form for older readers and for editing by hand.

#include <string>
#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/profile_file.h"
#include "platform/text_types.h"

namespace itemsmith {

// The escaped keys beside key 5 (the client file), key 6 (the server file) and the
// server database folder's key, in the tool's section.
inline constexpr std::string_view kClientFilePathKey = "ClientFilePath";
inline constexpr std::string_view kServerFilePathKey = "ServerFilePath";
inline constexpr std::string_view kServerDatabasePathKey = "ServerDatabasePath";

struct StoredPath {
  CodePageText keyValue;  // the path in the code page, lossy when `escaped` is set
  std::string escaped;    // empty when `keyValue` holds the path without loss
};

// How `path` is stored. The only place a path is converted to the code page: the
// configuration's keys hold the code page.
StoredPath StorePath(NativePathView path);

// The path a key's `keyValue` and its escaped key's `escaped` give: the escaped bytes
// while `keyValue` is still their lossy form (a key edited by hand since wins), else
// `keyValue` converted from the code page.
NativePath LoadStoredPath(std::string_view keyValue, std::string_view escaped);

// `path`'s bytes with every byte outside printable ASCII, and "%", as "%XX"; and back
// (empty text when `escaped` is not such a text).
std::string EscapePathBytes(NativePathView path);
std::string UnescapePathBytes(std::string_view escaped);

// The escaped key for a stored path: set when the path needs it, emptied when it does
// not and the file (`content`) holds one, and left out otherwise, so that a file whose
// paths GBK holds keeps its bytes.
void AddEscapedPathKey(std::string_view content, std::string_view section, std::string_view key,
                       const StoredPath& stored, std::vector<ProfileValue>& keys);

// `content` with the escaped keys of the form's two target paths (keys 5 and 6) in the
// tool's section, as AddEscapedPathKey says.
std::string WithEscapedTargetPaths(std::string_view content, const FormValues& values);

}  // namespace itemsmith
