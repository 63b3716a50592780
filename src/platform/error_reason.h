#pragma once

// The C library's reason for a failed system call, as the tool shows it: in Chinese
// for the reasons a server admin meets when writing item files, the C library's own
// text for any other.

#include "platform/text_types.h"

namespace itemsmith {

// The reason for `errorNumber` (an errno value), in the tool's code page.
CodePageText ErrorReasonText(int errorNumber);

}  // namespace itemsmith
