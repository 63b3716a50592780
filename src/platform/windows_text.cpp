/*
 * Converts paths between UTF-8 and UTF-16 with the system's converters and maps Win32 error
 * numbers onto errno values. Each conversion calls twice: first with no buffer to learn the
 * length, then into a string of that length; empty input, input above INT_MAX or a failed count
 * answers an empty string, which OpenFile and OpenForFacts treat as a path naming nothing.
 */
#include "platform/windows_text.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace itemsmith {

std::wstring WidePath(NativePathView path) {
  // The size must fit the int the API takes; empty input is answered here because a zero length
  // makes the call fail.
  if (path.empty() || path.size() > INT_MAX) return {};
  const int size = static_cast<int>(path.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  // The explicit size, not -1, converts no terminating null, so the string ends at its last
  // character.
  MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
  return wide;
}

NativePath NarrowPath(std::wstring_view path) {
  if (path.empty() || path.size() > INT_MAX) return {};
  const int size = static_cast<int>(path.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  NativePath narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// Several Win32 numbers fold into one errno, so a caller cannot tell them apart afterwards:
// ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION both become EBUSY.
int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOSYS;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

std::error_code LastWin32Error() {
  return {ErrnoFromWin32(GetLastError()), std::generic_category()};
}

}  // namespace itemsmith
