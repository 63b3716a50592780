#pragma once

// The C library's reason for a failed system call, as the tool shows it: in Chinese,
// for every reason a server admin meets when writing item files, and as "系统错误" with
// its number for any other, so no message mixes in the C library's English.

#include "platform/text_types.h"

namespace itemsmith {

// The reason for `errorNumber` (an errno value), in UTF-8 like every message.
Utf8Text ErrorReasonText(int errorNumber);

}  // namespace itemsmith
