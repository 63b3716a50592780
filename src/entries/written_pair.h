#pragma once

// The wording that tells what one press wrote: "已写入 道具ID N：客户端 P，服务端 Q",
// one definition for the command line's line and the window's notice.

#include <string_view>

#include "entries/last_write.h"
#include "platform/text_types.h"

namespace itemsmith {

// Where the reason a file was not written stands beside the line: a terminal prints it
// above, the window's notices show the newest on top, so below.
enum class ReasonPlace { kAbove, kBelow };

// The line for `write` of `itemId` (code page): each file's path as written, and, when
// the client file received nothing (it did not exist), that it was not written.
Utf8Text WrittenPairText(std::string_view itemId, const LastWrite& write, ReasonPlace reason);

}  // namespace itemsmith
