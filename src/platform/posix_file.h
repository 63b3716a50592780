#pragma once

// The system's file calls, each wrapped once: a descriptor that closes itself, and the
// loops that retry a call a signal interrupted and finish a short read or write.
// Failures are errno values in std::generic_category(). Paths
// here are native (UTF-8); callers convert from the tool's code page. On Windows
// (windows_file.cpp) a descriptor is the C runtime's, over a handle that CreateFileW
// opened from the UTF-16 of the path.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
// Flags that Windows lacks. Handles are never inherited and no open waits or takes a
// terminal, so three mean nothing there; O_DIRECTORY lets a folder be opened (for
// FILE_FLAG_BACKUP_SEMANTICS), outside the C runtime's own flags.
#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOCTTY 0
#define O_DIRECTORY 0x01000000
#endif

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/text_types.h"

namespace itemsmith {

// Closes a descriptor once; an interrupted close has still released it (Linux).
std::error_code CloseFile(int fd);

// Owns one open descriptor; closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports how that went: a write is only known to have reached the
  // file once the close succeeded.
  std::error_code Close() { return valid() ? CloseFile(Release()) : std::error_code(); }
  void Reset() {
    if (valid()) CloseFile(Release());
  }

 private:
  int fd_ = -1;
};

// Makes a write beyond the file size limit (RLIMIT_FSIZE) fail with EFBIG instead of
// killing the process with SIGXFSZ, so the failure is reported and the append cut back
// like a full disk. Process-wide; safe to call again and from any thread.
void IgnoreFileSizeSignal();

// open(2), retried while a signal interrupts. Invalid on failure, with errno set.
UniqueFd OpenFile(const Utf8Text& path, int flags, mode_t mode = 0);

// Writes every byte, continuing after short writes (EIO for a write that moved
// nothing). `written` counts what reached the file either way.
std::error_code WriteAll(int fd, std::string_view bytes, size_t* written = nullptr);

// Appends everything up to the end of the file to `out`.
std::error_code ReadAll(int fd, std::string& out);

// Reads `length` bytes from `offset` into `out` (replacing its content) with pread(2),
// continuing after short reads; `out` comes back shorter only where the file ends.
std::error_code ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& out);

// The step at which opening or reading a regular file failed, for callers that word the
// cases apart.
enum class FileStep { kNone, kOpen, kStat, kNotRegular, kRead };

// A regular file opened for reading, or why not.
struct RegularFile {
  UniqueFd fd;            // valid only when nothing failed
  std::error_code error;  // the failed step's errno: for kNotRegular EISDIR for a folder,
                          // EINVAL for anything else that is not a regular file
  FileStep failedAt = FileStep::kNone;
  struct stat status {};  // fstat(2)'s answer once the file is open
};

// Opens `path` read-only when it names a regular file. The open never waits for a
// FIFO's writer and never makes a terminal the controlling one, so whatever stands at
// the path cannot hang the caller.
RegularFile OpenRegularFile(const Utf8Text& path);

// The whole of a regular file into `content` (replacing it; empty after a failure), as
// OpenRegularFile opens it and ReadAll reads it. The file is closed again.
RegularFile ReadRegularFile(const Utf8Text& path, std::string& content);

// ftruncate(2), retried while a signal interrupts.
std::error_code TruncateFile(int fd, off_t length);

}  // namespace itemsmith
