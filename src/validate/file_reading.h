#pragma once

// Small read-only file access for the target-file checks and the identifier index:
// open once, learn the file's identity, read byte ranges. Paths are in the tool's code
// page and converted to the file system's encoding (UTF-8) here.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix_file.h"
#include "platform/status.h"

namespace itemsmith {

// The blocks the tail checks read a file in.
inline constexpr std::uint64_t kTailBlock = 64 * 1024;
// A UTF-8 byte order mark, which the consumers skip at a file's start.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What tells one state of a file from another without reading it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

// A regular file opened for reading; closed when it goes out of scope.
class ReadOnlyFile {
 public:
  // Opens `path` as OpenRegularFile does: a folder in its place is refused with EISDIR,
  // anything else that is not a regular file (a FIFO too, at once) with EINVAL. The
  // message names the path and the reason. A target file this thread holds locked for a
  // write (HeldTargets) is read through its locked descriptor instead.
  Status Open(NativePathView path);
  const FileIdentity& identity() const { return identity_; }
  // Exactly `length` bytes from `offset` into `out` (replacing its content); a file
  // that became shorter meanwhile gives a failure.
  Status ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const;

 private:
  UniqueFd fd_;
  std::string path_;
  FileIdentity identity_;
};

// Whether the file holds a CR and an LF, read in blocks; stops at the first CR, which
// settles that the file is not LF only.
Status FindLineEnds(const ReadOnlyFile& file, bool& cr, bool& lf);

// The line (from 1) that byte `offset` of the file lies on, counted in blocks.
Result<std::uint64_t> LineNumberAt(const ReadOnlyFile& file, std::uint64_t offset);

// "无法读取文件 <path>：<reason>" for an errno value.
Status ReadFailure(NativePathView path, int errorNumber);

}  // namespace itemsmith
