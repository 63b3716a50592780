#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/decimal.h"
#include "platform/posix_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view FileNameOf(NativePathView path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Flushes the folder's entry list so the rename itself survives a crash. Best effort.
void SyncFolderOf(const std::string& path) {
  const UniqueFd fd = OpenFile(FolderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd.valid()) fsync(fd.get());
}

// Far beyond any pid or counter: a larger number is no name of ours. The odd value is
// the bound these names have always been read with.
constexpr std::uint64_t kLargestNumber = 1'000'000'000'009;

// Reads a run of decimal digits (at least one, no sign) as a number.
bool TakeNumber(std::string_view& text, long* value) {
  const std::optional<std::uint64_t> number = TakeDecimal(text, kLargestNumber);
  if (!number) return false;
  if (value != nullptr) *value = static_cast<long>(*number);
  return true;
}

}  // namespace

std::error_code ReplaceFileWhole(const Utf8Text& target, std::string_view bytes,
                                 const struct stat* old) {
  static std::atomic<unsigned> counter{0};
  std::string temp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = target + std::string(kTemporaryMark) + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
    fd = OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (!fd.valid() && errno != EEXIST) return {errno, std::generic_category()};
  }
  if (!fd.valid()) return {EEXIST, std::generic_category()};

  if (old != nullptr) {
    // Owner first: changing it may clear set-id bits that the mode then restores.
    // Both are best effort; the content matters more than its attributes.
    if (fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
    }
    if (fchmod(fd.get(), old->st_mode & 07777) != 0) {
    }
  }
  std::error_code error = WriteAll(fd.get(), bytes);
  if (!error && fsync(fd.get()) != 0) error = {errno, std::generic_category()};
  if (const std::error_code closed = fd.Close(); closed && !error) error = closed;
  if (!error && rename(temp.c_str(), target.c_str()) != 0) {
    error = {errno, std::generic_category()};
  }
  if (error) {
    unlink(temp.c_str());
    return error;
  }
  SyncFolderOf(target);
  return {};
}

bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName, long* pid) {
  if (targetName.empty() || fileName.size() <= targetName.size() + kTemporaryMark.size() ||
      fileName.substr(0, targetName.size()) != targetName) {
    return false;
  }
  std::string_view rest = fileName.substr(targetName.size());
  if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
  rest.remove_prefix(kTemporaryMark.size());
  if (!TakeNumber(rest, pid) || rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  return TakeNumber(rest, nullptr) && rest.empty();
}

size_t RemoveStrayTemporaries(const Utf8Text& target) {
  const std::string folder = FolderOf(target);
  const std::string_view targetName = FileNameOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const long self = static_cast<long>(getpid());
  size_t removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    long pid = 0;
    if (!IsTemporaryNameOf(entry->d_name, targetName, &pid)) continue;
    // Another running copy of the program may be writing this one right now.
    if (pid != self && IsRunningCopy(pid)) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace itemsmith
