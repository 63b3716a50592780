/*
 * POSIX bodies of the file wrappers: calls are retried on EINTR, short reads and writes are
 * finished in a loop, and failures come back as errno in the generic category. OpenRegularFile
 * opens without waiting, then checks the file with fstat before it hands over the descriptor.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace itemsmith {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

}  // namespace

std::error_code CloseFile(int fd) {
  // Linux releases the descriptor even when close() is interrupted, so it is called once:
  // a retry could close a descriptor that another thread has just been given.
  if (::close(fd) == 0 || errno == EINTR) return {};
  return Errno(errno);
}

void IgnoreFileSizeSignal() {
  // Value-initialised, so sa_flags is zero and no SA_RESTART or SA_SIGINFO is set.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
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
      // A write that returns 0 sets no errno, so it is reported as EIO instead of looping forever
      // on a call that moves nothing.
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

RegularFile OpenRegularFile(const Utf8Text& path) {
  RegularFile file;
  // O_NONBLOCK stays set on the returned descriptor; ClearNonBlocking can remove it for blocking
  // reads.
  UniqueFd fd = OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.valid()) {
    file.error = Errno(errno);
    file.failedAt = FileStep::kOpen;
  } else if (::fstat(fd.get(), &file.status) != 0) {
    file.error = Errno(errno);
    file.failedAt = FileStep::kStat;
  } else if (!S_ISREG(file.status.st_mode)) {
    file.error = Errno(S_ISDIR(file.status.st_mode) ? EISDIR : EINVAL);
    file.failedAt = FileStep::kNotRegular;
  } else {
    file.fd = std::move(fd);
  }
  return file;
}

std::error_code ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& out) {
  // out is sized to the full length first so pread writes straight into it, then cut to what was
  // read. A zero return means end of file: asking for 100 bytes from offset 950 of a 1000-byte
  // file leaves 50.
  out.resize(length);
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      out.resize(done);
      return Errno(errno);
    }
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  out.resize(done);
  return {};
}

std::error_code TruncateFile(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) return Errno(errno);
  }
  return {};
}

}  // namespace itemsmith
