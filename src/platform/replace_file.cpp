/*
 * Replaces a target file whole by writing a uniquely named sibling temporary, flushing it and
 * renaming it over the target. It also removes temporaries that dead processes left behind.
 * Temporary names are the target name, ".tmp-", a pid, "-" and a counter. IsTemporaryNameOf parses
 * exactly that shape back, and RemoveStrayTemporaries uses the pid it recovers to skip files that
 * a live copy of the program may still be writing.
 */
#include "platform/replace_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/decimal.h"
#include "platform/file_system.h"
#include "platform/posix_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  // "a.ini" gives ".", "/a.ini" gives "/", "d/a.ini" gives "d".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view FileNameOf(NativePathView path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
  // Shared by every thread. Together with the pid, it keeps names apart within one process and
  // across processes.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  UniqueFd fd;
  // O_EXCL makes an existing name fail with EEXIST, which moves on to the next counter value. Any
  // other error ends the call at once, and after 100 collisions the call gives up with EEXIST.
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = target + std::string(kTemporaryMark) + std::to_string(CurrentProcessId()) + "-" +
           std::to_string(counter++);
    fd = OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (!fd.valid() && errno != EEXIST) return {errno, std::generic_category()};
  }
  if (!fd.valid()) return {EEXIST, std::generic_category()};

  if (old != nullptr) KeepOwnerAndMode(fd.get(), *old);
  std::error_code error = WriteAll(fd.get(), bytes);
  if (!error) error = SyncFile(fd.get());
  // A close error is kept only when no earlier step failed, so the first error is the one
  // returned.
  if (const std::error_code closed = fd.Close(); closed && !error) error = closed;
  if (!error) error = RenameOver(temp, target);
  if (error) {
    // Every failure after the open removes the temporary before returning.
    RemoveFile(temp);
    return error;
  }
  SyncFolderOf(target);
  return {};
}

bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName, long* pid) {
  // The name must be longer than the target name plus the mark, so at least one character follows
  // the mark.
  if (targetName.empty() || fileName.size() <= targetName.size() + kTemporaryMark.size() ||
      fileName.substr(0, targetName.size()) != targetName) {
    return false;
  }
  std::string_view rest = fileName.substr(targetName.size());
  if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
  rest.remove_prefix(kTemporaryMark.size());
  // For example, "a.ini.tmp-123-7" with target "a.ini" yields pid 123 and counter 7.
  // "a.ini.tmp-123" fails here, and "a.ini.tmp-123-7x" fails on the final empty check.
  if (!TakeNumber(rest, pid) || rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  return TakeNumber(rest, nullptr) && rest.empty();
}

size_t RemoveStrayTemporaries(const Utf8Text& target) {
  const std::string folder = FolderOf(target);
  const std::string_view targetName = FileNameOf(target);
  std::vector<NativePath> names;
  // A folder that cannot be listed removes nothing and answers 0.
  if (FolderEntries(folder, names)) return 0;
  const long self = CurrentProcessId();
  size_t removed = 0;
  for (const NativePath& name : names) {
    long pid = 0;
    if (!IsTemporaryNameOf(name, targetName, &pid)) continue;
    // Another running copy of the program may be writing this one right now.
    if (pid != self && IsRunningCopy(pid)) continue;
    const std::string path = folder + "/" + name;
    FileFacts facts;
    // The facts are those of the entry itself, so a symbolic link or a folder with such a name is
    // left alone.
    if (FactsOfLink(path, facts) || !facts.regular) continue;
    // Only successful removals are counted.
    if (!RemoveFile(path)) ++removed;
  }
  return removed;
}

}  // namespace itemsmith
