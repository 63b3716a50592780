#include "platform/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace itemsmith {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

}  // namespace

std::error_code CloseFile(int fd) {
  while (::close(fd) != 0) {
    if (errno != EINTR) return Errno(errno);
  }
  return {};
}

UniqueFd OpenFile(const Utf8Text& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

std::error_code WriteAll(int fd, std::string_view bytes, size_t* written) {
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return error == 0 ? std::error_code() : Errno(error);
}

std::error_code ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno(errno);
    if (n == 0) return {};
    out.append(buffer, static_cast<size_t>(n));
  }
}

std::error_code TruncateFile(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) return Errno(errno);
  }
  return {};
}

}  // namespace itemsmith
