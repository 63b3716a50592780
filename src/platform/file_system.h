#pragma once

// The system's calls on paths and open files beyond reading and writing, each wrapped
// once, one file per system (posix_file_system.cpp, windows_file_system.cpp). Failures
// are errno values in std::generic_category(); paths are native (UTF-8 on Windows).

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix_file.h"
#include "platform/text_types.h"

namespace itemsmith {

// What identifies a file, and the state of its content.
struct FileFacts {
  std::uint64_t device = 0;  // st_dev; on Windows the volume's serial number
  std::uint64_t inode = 0;   // st_ino; on Windows the file's index on the volume
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // last change of content, nanoseconds since 1970
  bool regular = false;
  bool folder = false;
  bool link = false;  // a symbolic link (or, on Windows, another reparse point) itself
};

// The characters that separate a path's folders: "/", and on Windows "\\" too.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "/\\";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

// The facts of an open file (fstat).
std::error_code FactsOfOpenFile(int fd, FileFacts& facts);

// The facts of what `path` names, through symbolic links (stat), or of the link itself
// where `path` is one (lstat).
std::error_code FactsOfPath(NativePathView path, FileFacts& facts);
std::error_code FactsOfLink(NativePathView path, FileFacts& facts);

// Flushes an open file's content to the disk (fsync).
std::error_code SyncFile(int fd);

// Gives a new file the owner and permission bits of the file it replaces, best effort
// (POSIX; on Windows a new file takes its folder's permissions, as the old one did).
void KeepOwnerAndMode(int fd, const struct stat& old);

// Flushes the entry list of the folder that holds `path`, so that a rename in it
// survives a crash. Best effort; nothing to do where renames are written through.
void SyncFolderOf(NativePathView path);

// Renames `from` to `to`, replacing a file at `to` in one step: `to` names either the
// old file or the new one at every moment, and the rename reaches the disk before
// the call returns where the system offers that.
std::error_code RenameOver(const NativePath& from, const NativePath& to);

// Removes the file at `path` (not a folder).
std::error_code RemoveFile(NativePathView path);

// Creates one folder; `ownerOnly` for a folder that no other user may read.
std::error_code MakeFolder(NativePathView path, bool ownerOnly);

// The absolute path that `path` leads to, with every symbolic link resolved and no
// "." or ".." left (realpath); the file must exist.
std::error_code RealPath(NativePathView path, NativePath& canonical);

// A second descriptor of the same open file, sharing its position and its lock; never
// inherited by a child process. Invalid on failure, with errno set.
UniqueFd DuplicateFile(int fd);

// Lets reads and writes of an open file wait again after an open with O_NONBLOCK (which
// only kept the open itself from waiting); O_APPEND stays. Nothing to do on Windows.
void ClearNonBlocking(int fd);

enum class LockAttempt {
  kLocked,         // the file is locked through `fd` now
  kHeldElsewhere,  // another descriptor or program holds the lock
  kUnsupported,    // the file system cannot lock: write unlocked, as before locks existed
};

// Takes the exclusive lock of the open file without waiting. The lock guards against
// other lockers only (flock on POSIX; on Windows a byte far beyond any content, so that
// readers and writers of the content are never refused). It goes with the last
// descriptor of the open file.
LockAttempt TryLockFile(int fd);

// The names of the entries in `folder`, without "." and "..".
std::error_code FolderEntries(NativePathView folder, std::vector<NativePath>& names);

}  // namespace itemsmith
