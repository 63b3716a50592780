#include "validate/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/code_page.h"
#include "platform/error_reason.h"

namespace itemsmith {

Status ReadFailure(std::string_view path, int errorNumber) {
  std::string message = Utf8ToCodePage("无法读取文件 ");
  message += path;
  message += Utf8ToCodePage("：");
  message += ErrorReasonText(errorNumber);
  message += Utf8ToCodePage("。请检查路径后再试。");
  return Status::FromErrno(errorNumber, std::move(message));
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status ReadOnlyFile::Open(std::string_view path) {
  path_ = std::string(path);
  const std::string systemPath = CodePageToUtf8(path);
  fd_ = ::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return ReadFailure(path, errno);
  struct stat facts {};
  if (::fstat(fd_, &facts) != 0) return ReadFailure(path, errno);
  if (S_ISDIR(facts.st_mode)) return ReadFailure(path, EISDIR);
  if (!S_ISREG(facts.st_mode)) return ReadFailure(path, EINVAL);
  identity_.device = static_cast<std::uint64_t>(facts.st_dev);
  identity_.inode = static_cast<std::uint64_t>(facts.st_ino);
  identity_.size = static_cast<std::uint64_t>(facts.st_size);
  identity_.modifiedNs =
      static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
  return Status::Ok();
}

Status ReadOnlyFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const {
  out.resize(length);
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadFailure(path_, errno);
    }
    if (got == 0) {
      out.resize(done);
      std::string message = Utf8ToCodePage("读取时文件变短了：");
      message += path_;
      message += Utf8ToCodePage("。另一个程序可能正在修改它，请稍后再试。");
      return Status::Fail(ToolError::kInvalidInput, std::move(message));
    }
    done += static_cast<std::uint64_t>(got);
  }
  return Status::Ok();
}

}  // namespace itemsmith
