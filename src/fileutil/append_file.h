#pragma once

// Appending bytes to an existing file, whole or not at all.

#include <string_view>

#include "platform/status.h"

namespace itemsmith {

// Appends `bytes` at the end of the existing regular file `path` (code page; never
// created). Whole or nothing: when a write fails part-way, the file is cut back to the
// length it had before this call, removing only what this call added. A failure's
// message is the reason in the tool's code page.
Status AppendToFile(std::string_view path, std::string_view bytes);

}  // namespace itemsmith
