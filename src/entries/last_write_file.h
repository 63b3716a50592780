#pragma once

// The last write to a pair of target files, kept in the user's state folder, so that a
// later run of the command line can take it back as the window's "撤销上次写入" does
// within one run. One file per target pair (named after the pair's canonical paths),
// replaced whole by each write, removed by the undo.

#include <string_view>

#include "entries/last_write.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// The file of the pair `clientPath`, `serverPath` in `folder`. A record an earlier
// version kept under the pair's paths in the code page is still loaded and forgotten,
// and removed once a new one is saved.
NativePath LastWritePath(NativePathView folder, NativePathView clientPath,
                         NativePathView serverPath);

// The record's text and back; a text that is not a whole record fails to parse.
std::string LastWriteText(const LastWrite& write);
Result<LastWrite> ParseLastWrite(std::string_view text);

// Keeps `write` as the pair's last write in `folder` (created when missing).
Status SaveLastWrite(NativePathView folder, NativePathView clientPath, NativePathView serverPath,
                     const LastWrite& write);

// The pair's last write kept in `folder`; ToolError::kNotFound when there is none.
Result<LastWrite> LoadLastWrite(NativePathView folder, NativePathView clientPath,
                                NativePathView serverPath);

// Forgets the pair's last write; ok when there is none.
Status ForgetLastWrite(NativePathView folder, NativePathView clientPath, NativePathView serverPath);

}  // namespace itemsmith
