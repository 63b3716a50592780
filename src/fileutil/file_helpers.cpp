#include "fileutil/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/code_page.h"
#include "platform/error_reason.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

bool StatPath(NativePathView path, struct stat* info) {
  if (path.empty()) return false;
  return ::stat(std::string(path).c_str(), info) == 0;
}

}  // namespace

bool FileExists(NativePathView path) {
  struct stat info;
  return StatPath(path, &info) && !S_ISDIR(info.st_mode);
}

bool IsFolder(NativePathView path) {
  struct stat info;
  return StatPath(path, &info) && S_ISDIR(info.st_mode);
}

std::string FolderOf(NativePathView path) {
  if (IsFolder(path)) return std::string(path);
  // "/" (0x2F) is never a byte inside a UTF-8 character, so a plain search finds only
  // real separators.
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

void CreateFolders(NativePathView folder) {
  if (folder.empty()) return;
  const NativePath path(folder);
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/' && path[i - 1] != '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
  ::mkdir(path.c_str(), 0777);  // a trailing "/" is accepted by the system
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
  if (result != kFileReady) ::unlink(native.c_str());  // only this call created it
  return result;
}

Status SystemFailure(int errorNumber) {
  return Status::FromErrno(errorNumber, ErrorText(errorNumber));
}

Utf8Text ErrorText(int errorNumber) { return ErrorReasonText(errorNumber); }

}  // namespace itemsmith
