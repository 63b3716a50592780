#pragma once

// The words of install_mode.cpp's messages that name the system's variables for the
// user's folders (XDG_DATA_HOME and HOME, or APPDATA), one answer per system:
// posix_install_mode.cpp and windows_install_mode.cpp.

#include "platform/text_types.h"

namespace itemsmith {

// Why no data folder could be named, and what to set.
Utf8Text NoDataFolderMessage();

// What to do when the data folder cannot be made or entered, after its reason.
Utf8Text OtherDataFolderAdvice();

}  // namespace itemsmith
