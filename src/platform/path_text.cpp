/*
 * Valid UTF-8 is kept as the file system's bytes; anything else is converted from the code page.
 */
#include "platform/path_text.h"

#include "platform/code_page.h"

namespace itemsmith {

NativePath NativePathFromRecord(std::string_view stored) {
  if (IsValidUtf8(stored)) return NativePath(stored);
  return CodePageToUtf8(stored);
}

}  // namespace itemsmith
