#include <io.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/file_system.h"
#include "platform/windows_text.h"

namespace itemsmith {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// FILETIME counts 100 ns from 1601; the facts count nanoseconds from 1970.
std::int64_t NanosecondsSince1970(const FILETIME& time) {
  constexpr std::int64_t kFrom1601To1970 = 116444736000000000;  // in 100 ns
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kFrom1601To1970) * 100;
}

std::error_code FactsOfHandle(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastWin32Error();
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.modifiedNs = NanosecondsSince1970(info.ftLastWriteTime);
  facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.regular = !facts.folder && !facts.link && GetFileType(handle) == FILE_TYPE_DISK;
  return {};
}

// A handle that reads no content: enough for the facts and the final path of a file or
// a folder, and never refused by another program's open.
HANDLE OpenForFacts(NativePathView path, DWORD extraFlags) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
}

std::error_code FactsThrough(NativePathView path, FileFacts& facts, DWORD extraFlags) {
  const HANDLE handle = OpenForFacts(path, extraFlags);
  if (handle == INVALID_HANDLE_VALUE) return LastWin32Error();
  const std::error_code error = FactsOfHandle(handle, facts);
  CloseHandle(handle);
  return error;
}

// "\\?\C:\x" is "C:\x" and "\\?\UNC\server\share" is "\\server\share" as users write them.
NativePath WithoutLongPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return NarrowPath(L"\\\\" + path.substr(8));
  if (path.rfind(L"\\\\?\\", 0) == 0) return NarrowPath(path.substr(4));
  return NarrowPath(path);
}

}  // namespace

std::error_code FactsOfOpenFile(int fd, FileFacts& facts) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return Errno(EBADF);
  return FactsOfHandle(handle, facts);
}

std::error_code FactsOfPath(NativePathView path, FileFacts& facts) {
  return FactsThrough(path, facts, 0);
}

std::error_code FactsOfLink(NativePathView path, FileFacts& facts) {
  return FactsThrough(path, facts, FILE_FLAG_OPEN_REPARSE_POINT);
}

void KeepOwnerAndMode(int, const struct stat&) {}

std::error_code SyncFile(int fd) {
  if (!FlushFileBuffers(HandleOf(fd))) return LastWin32Error();
  return {};
}

// RenameOver writes the rename through; a folder cannot be flushed on Windows.
void SyncFolderOf(NativePathView) {}

std::error_code RenameOver(const NativePath& from, const NativePath& to) {
  const std::wstring wideFrom = WidePath(from);
  const std::wstring wideTo = WidePath(to);
  // A virus scanner or an indexer may hold the old file open for a moment without
  // letting it be replaced: a few tries over about half a second.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = GetLastError();
    if (attempt == 10 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return Errno(ErrnoFromWin32(error));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::error_code RemoveFile(NativePathView path) {
  if (!DeleteFileW(WidePath(path).c_str())) return LastWin32Error();
  return {};
}

// The user's own folders (%LOCALAPPDATA%, %APPDATA%) already keep other users out, and
// a new folder takes its parent's permissions.
std::error_code MakeFolder(NativePathView path, bool) {
  if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) return LastWin32Error();
  return {};
}

std::error_code RealPath(NativePathView path, NativePath& canonical) {
  const HANDLE handle = OpenForFacts(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return LastWin32Error();
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < final.size()) break;
    final.resize(length);
  }
  const std::error_code error = length == 0 ? LastWin32Error() : std::error_code();
  CloseHandle(handle);
  if (error) return error;
  final.resize(length);
  canonical = WithoutLongPrefix(std::move(final));
  return {};
}

UniqueFd DuplicateFile(int fd) {
  UniqueFd copy(::_dup(fd));
  if (copy.valid()) SetHandleInformation(HandleOf(copy.get()), HANDLE_FLAG_INHERIT, 0);
  return copy;
}

void ClearNonBlocking(int) {}

LockAttempt TryLockFile(int fd) {
  // Windows locks refuse every other handle's reads and writes of the bytes they cover:
  // one byte at the largest offset is covered, which no content reaches.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFF;
  at.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return LockAttempt::kLocked;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockAttempt::kHeldElsewhere
                                                                    : LockAttempt::kUnsupported;
}

std::error_code FolderEntries(NativePathView folder, std::vector<NativePath>& names) {
  std::wstring pattern = WidePath(folder.empty() ? NativePathView(".") : folder);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    return LastWin32Error();
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(NarrowPath(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return {};
}

}  // namespace itemsmith
