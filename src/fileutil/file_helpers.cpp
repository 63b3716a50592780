#include "fileutil/file_helpers.h"

#include <cerrno>
#include <system_error>

#include "platform/code_page.h"
#include "platform/error_reason.h"
#include "platform/file_system.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

bool StatPath(NativePathView path, FileFacts* facts) {
  if (path.empty()) return false;
  return !FactsOfPath(path, *facts);
}

}  // namespace

bool FileExists(NativePathView path) {
  FileFacts facts;
  return StatPath(path, &facts) && !facts.folder;
}

bool IsFolder(NativePathView path) {
  FileFacts facts;
  return StatPath(path, &facts) && facts.folder;
}

std::string FolderOf(NativePathView path) {
  if (IsFolder(path)) return std::string(path);
  // "/" (0x2F) is never a byte inside a UTF-8 character, so a plain search finds only
  // real separators.
  const size_t slash = path.find_last_of(kPathSeparators);
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

void CreateFolders(NativePathView folder) {
  if (folder.empty()) return;
  const NativePath path(folder);
  const auto separator = [](char c) {
    return NativePathView(kPathSeparators).find(c) != NativePathView::npos;
  };
  for (size_t i = 1; i < path.size(); ++i) {
    if (separator(path[i]) && !separator(path[i - 1])) MakeFolder(path.substr(0, i), false);
  }
  MakeFolder(path, false);  // a trailing "/" is accepted by the system
}

namespace {

int NotReady(int error) { return error == kFileReady ? EACCES : error; }

}  // namespace

int EnsureFile(NativePathView path, long long size) {
  if (path.empty()) return ENOENT;
  if (size < 0) return EINVAL;
  CreateFolders(FolderOf(path));

  const NativePath native(path);
  // Exclusive creation: an entry that exists (or appeared since the caller looked)
  // is never opened, so nothing is ever truncated.
  UniqueFd fd = OpenFile(native, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!fd.valid()) {
    const int error = errno;
    if (error == EEXIST) return IsFolder(path) ? EISDIR : kFileReady;
    return NotReady(error);
  }

  int result = kFileReady;
  if (size > 0) {
    if (const std::error_code error = TruncateFile(fd.get(), static_cast<off_t>(size))) {
      result = NotReady(error.value());
    }
  }
  if (const std::error_code error = fd.Close(); error && result == kFileReady) {
    result = NotReady(error.value());
  }
  if (result != kFileReady) RemoveFile(native);  // only this call created it
  return result;
}

Status SystemFailure(int errorNumber) {
  return Status::FromErrno(errorNumber, ErrorText(errorNumber));
}

Utf8Text ErrorText(int errorNumber) { return ErrorReasonText(errorNumber); }

}  // namespace itemsmith
