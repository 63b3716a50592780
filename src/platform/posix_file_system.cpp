/*
 * POSIX bodies of the file-system calls: file facts from stat, fstat or lstat, syncing, renaming,
 * removing, making folders, real paths, duplicating descriptors and a lock that does not wait.
 * Each failed call becomes its errno in the generic category. Paths are copied into a std::string
 * so that they end in a NUL.
 */
#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_system.h"

namespace itemsmith {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

void Fill(const struct stat& info, FileFacts& facts) {
  facts.device = static_cast<std::uint64_t>(info.st_dev);
  facts.inode = static_cast<std::uint64_t>(info.st_ino);
  facts.size = static_cast<std::uint64_t>(info.st_size);
  // Seconds and nanoseconds become one count: 2 s and 500 ns give 2000000500.
  facts.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  facts.regular = S_ISREG(info.st_mode);
  facts.folder = S_ISDIR(info.st_mode);
  facts.link = S_ISLNK(info.st_mode);
}

// The folder part of a path: "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
std::string FolderOf(NativePathView path) {
  const size_t slash = path.rfind('/');
  if (slash == NativePathView::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace

std::error_code FactsOfOpenFile(int fd, FileFacts& facts) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return Errno(errno);
  Fill(info, facts);
  return {};
}

std::error_code FactsOfPath(NativePathView path, FileFacts& facts) {
  struct stat info;
  if (::stat(std::string(path).c_str(), &info) != 0) return Errno(errno);
  Fill(info, facts);
  return {};
}

std::error_code FactsOfLink(NativePathView path, FileFacts& facts) {
  struct stat info;
  if (::lstat(std::string(path).c_str(), &info) != 0) return Errno(errno);
  Fill(info, facts);
  return {};
}

void KeepOwnerAndMode(int fd, const struct stat& old) {
  // Owner first: changing it may clear set-id bits that the mode then restores.
  // Both are best effort; the content matters more than its attributes.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) {
  }
}

std::error_code SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return Errno(errno);
  }
  return {};
}

void SyncFolderOf(NativePathView path) {
  // Syncing the folder makes a rename or a new entry in it durable; a folder that cannot be opened
  // is skipped.
  const UniqueFd fd = OpenFile(FolderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd.valid()) ::fsync(fd.get());
}

std::error_code RenameOver(const NativePath& from, const NativePath& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Errno(errno);
  return {};
}

std::error_code RemoveFile(NativePathView path) {
  if (::unlink(std::string(path).c_str()) != 0) return Errno(errno);
  return {};
}

std::error_code MakeFolder(NativePathView path, bool ownerOnly) {
  // ownerOnly gives 0700; otherwise 0777, which the process umask then narrows.
  if (::mkdir(std::string(path).c_str(), ownerOnly ? 0700 : 0777) != 0) return Errno(errno);
  return {};
}

std::error_code RealPath(NativePathView path, NativePath& canonical) {
  char* resolved = ::realpath(std::string(path).c_str(), nullptr);
  if (resolved == nullptr) return Errno(errno);
  // realpath called with a null buffer allocates its answer with malloc, so it is freed once
  // copied.
  canonical = resolved;
  std::free(resolved);
  return {};
}

// The copy is close-on-exec and takes the lowest free descriptor number from 0 up.
UniqueFd DuplicateFile(int fd) { return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

LockAttempt TryLockFile(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockAttempt::kLocked;
    if (errno == EINTR) continue;
    // EWOULDBLOCK means another open file description holds the lock; any other errno is taken to
    // mean the file system does not support flock.
    return errno == EWOULDBLOCK ? LockAttempt::kHeldElsewhere : LockAttempt::kUnsupported;
  }
}

std::error_code FolderEntries(NativePathView folder, std::vector<NativePath>& names) {
  DIR* dir = ::opendir(std::string(folder).c_str());
  if (dir == nullptr) return Errno(errno);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Names are appended to whatever `names` already holds, in readdir's order, without "." and
    // "..".
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return {};
}

}  // namespace itemsmith
