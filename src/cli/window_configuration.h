#pragma once

// Which configuration file the window keeps: the command line's when no --config names
// another.

#include "platform/install_mode.h"
#include "platform/text_types.h"

namespace itemsmith {

// "qv_configure.ini" in the folder the window keeps its files in for `paths`
// (ToolFolderPath): next to the program, or in the user's data folder when installed.
// Creates and enters nothing.
Utf8Text WindowConfigurationPath(const RunPaths& paths);

}  // namespace itemsmith
