#pragma once

// The Win32 side of paths and errors, for the windows_*.cpp files only. A NativePath on
// Windows holds UTF-8; the system's wide-character calls take UTF-16, converted here at
// the boundary, and the system's error numbers become errno values so that callers word
// them as on every other system (ErrorReasonText).

#include <string>
#include <string_view>
#include <system_error>

#include "platform/text_types.h"

namespace itemsmith {

// UTF-16 of a UTF-8 path; bytes that are not UTF-8 become U+FFFD, which names no file.
std::wstring WidePath(NativePathView path);

// UTF-8 of a UTF-16 text from the system; an unpaired surrogate becomes U+FFFD.
NativePath NarrowPath(std::wstring_view path);

// The errno value closest to a Win32 error number (GetLastError()); EIO when none fits.
int ErrnoFromWin32(unsigned long error);

// ErrnoFromWin32(GetLastError()) in std::generic_category().
std::error_code LastWin32Error();

}  // namespace itemsmith
