/*
 * Finds the folder of the running program and makes a given folder the current one, taking and
 * answering UTF-8 paths while the Win32 calls take UTF-16. ExecutableFolder grows its buffer until
 * GetModuleFileNameW fits and falls back to the current folder when the name cannot be read;
 * EnterFolder takes "." to mean that program folder.
 */
#include <windows.h>

#include <cerrno>

#include "platform/program_folder.h"
#include "platform/windows_text.h"

namespace itemsmith {
namespace {

std::wstring CurrentFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return L".";
  std::wstring folder(length, L'\0');
  // The first call counts the terminating null; the second answers the length without it, so this
  // resize drops the null.
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  return folder;
}

// The executable's folder without a trailing separator ("C:" for a drive's root).
std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return CurrentFolder();
    // A length equal to the buffer size means the name was cut short: the buffer doubles from
    // MAX_PATH until it passes 32768.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return CurrentFolder();
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return CurrentFolder();
  path.resize(slash);
  return path;
}

}  // namespace

NativePath ProgramFolder() { return NarrowPath(ExecutableFolder()); }

bool EnterFolder(NativePathView folder) {
  std::wstring path = folder == "." ? ExecutableFolder() : WidePath(folder);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (path.back() == L':') path += L'\\';  // "C:" alone is the drive's current folder
  if (SetCurrentDirectoryW(path.c_str())) return true;
  errno = ErrnoFromWin32(GetLastError());
  return false;
}

}  // namespace itemsmith
