#pragma once

// Core's messages are shared by the window and the command line; a few of them tell
// the user which control to change. On the command line those are said again with the
// option and the configuration key to change instead, never a window page.

#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// `message` (UTF-8) with every window instruction the table knows replaced by its
// command-line wording.
Utf8Text ForCommandLine(std::string_view message);

}  // namespace itemsmith
