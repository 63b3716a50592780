#pragma once

// Paths (NativePath, the file system's bytes) read back from a record an earlier version
// wrote in the code page.

#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// A path read from a journal or a last-write record. Earlier versions kept paths in the
// code page; a record that is not valid UTF-8 is such a path and is converted, anything
// else is the file system's bytes already.
NativePath NativePathFromRecord(std::string_view stored);

}  // namespace itemsmith
