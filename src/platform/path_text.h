#pragma once

// Paths (NativePath, the file system's bytes) where they meet code-page text: shown in a
// message, and read back from a record an earlier version wrote in the code page.

#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// `path` as a code-page message shows it. Display only: a character the code page lacks
// shows as "?", so the answer must never be opened, stored or compared as a path.
CodePageText PathForMessage(NativePathView path);

// A path read from a journal or a last-write record. Earlier versions kept paths in the
// code page; a record that is not valid UTF-8 is such a path and is converted, anything
// else is the file system's bytes already.
NativePath NativePathFromRecord(std::string_view stored);

}  // namespace itemsmith
