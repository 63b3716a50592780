#include "fileutil/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "fileutil/file_helpers.h"
#include "platform/code_page.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

// Removes the bytes [start, end) that this call appended, but only while they are
// still the file's tail: when another program has appended since, cutting would take
// its data too, so the file is left as it is.
bool CutBack(int fd, off_t start, off_t end) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || info.st_size != end) return false;
  return !TruncateFile(fd, start);
}

// Opens an existing regular file for appending and tells its size. No O_CREAT: only
// an existing file is written. O_NONBLOCK keeps a FIFO without a reader from hanging
// the open; such a file is refused anyway, since only a regular file can be cut back.
Result<UniqueFd> OpenForAppend(std::string_view path, off_t* size) {
  if (path.empty()) return SystemFailure(ENOENT);
  UniqueFd fd =
      OpenFile(CodePageToUtf8(path), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.valid()) return SystemFailure(errno);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return SystemFailure(errno);
  if (!S_ISREG(info.st_mode)) {
    static const CodePageText kNotRegular = Utf8ToCodePage("不是普通文件，无法追加");
    return Status::Fail(ToolError::kBadTargetFile, kNotRegular);
  }
  ::fcntl(fd.get(), F_SETFL, O_APPEND);
  *size = info.st_size;
  return fd;
}

// After a write that stopped part-way: takes this call's bytes away again. They end
// at the offset the appends reached, which stays right when another program appended
// between the open and the write.
CodePageText UndoPartialAppend(int fd, off_t sizeBefore, size_t written, std::error_code error) {
  CodePageText reason = ErrorText(error.value());
  if (written == 0) return reason;
  const off_t length = static_cast<off_t>(written);
  const off_t reached = ::lseek(fd, 0, SEEK_CUR);
  const off_t end = reached >= 0 ? reached : sizeBefore + length;
  static const CodePageText kPartRemains = Utf8ToCodePage("；条目的一部分留在了文件中");
  if (!CutBack(fd, end - length, end)) reason += kPartRemains;
  return reason;
}

}  // namespace

Status AppendToFile(std::string_view path, std::string_view bytes) {
  off_t sizeBefore = 0;
  Result<UniqueFd> opened = OpenForAppend(path, &sizeBefore);
  if (!opened) return opened.status;
  UniqueFd& fd = opened.value;

  size_t written = 0;
  if (const std::error_code error = WriteAll(fd.get(), bytes, &written)) {
    return Status(error, UndoPartialAppend(fd.get(), sizeBefore, written, error));
  }
  if (const std::error_code error = fd.Close()) return SystemFailure(error.value());
  return Status::Ok();
}

}  // namespace itemsmith
