#pragma once

// The program's own folder: where the default output files and the configuration
// file live.

#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// The folder of the running executable, without a trailing "/", as the file system
// names it ("" for the root folder). Falls back to the current folder when the
// executable cannot be found.
NativePath ProgramFolder();

// Makes `folder` the process's current folder, so relative paths typed into the path
// boxes resolve there. "" stands for the root folder and "." for the executable's
// folder. False when the system refuses, with errno saying why.
bool EnterFolder(NativePathView folder);

}  // namespace itemsmith
