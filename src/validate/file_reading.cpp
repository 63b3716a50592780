/*
 * Reads target files without changing them. Open picks the descriptor, either one this thread
 * holds locked for a write or a freshly opened regular file, and records the file's identity from
 * it. ReadAt reads exact byte ranges at given offsets. FindLineEnds and LineNumberAt scan through
 * ReadAt in kTailBlock pieces. Every failure comes back as a Status whose message names the path.
 */
#include "validate/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileutil/held_targets.h"
#include "platform/code_page.h"
#include "platform/error_reason.h"
#include "platform/file_system.h"

namespace itemsmith {

// The errno value is kept in the Status, and the message carries the path and that errno's reason
// text.
Status ReadFailure(NativePathView path, int errorNumber) {
  std::string message = Utf8Text("无法读取文件 ");
  message += Utf8Text(path);
  message += Utf8Text("：");
  message += ErrorReasonText(errorNumber);
  message += Utf8Text("。请检查路径后再试。");
  return Status::FromErrno(errorNumber, std::move(message));
}

Status ReadOnlyFile::Open(NativePathView path) {
  // The path is stored first so that later ReadAt failures can name the file.
  path_ = std::string(path);
  // During a write the file its locks hold, whatever the path names by now. Only pread
  // reads it, so the appending descriptor's shared offset does not matter.
  if (UniqueFd held = DupHeldTarget(path); held.valid()) {
    fd_ = std::move(held);
  } else {
    RegularFile file = OpenRegularFile(NativePath(path));
    if (file.error) return ReadFailure(path, file.error.value());
    fd_ = std::move(file.fd);
  }
  FileFacts facts;
  // The identity comes from the open descriptor, not from the path, so it describes the very file
  // that later reads reach, even if the path has been replaced since.
  if (const std::error_code error = FactsOfOpenFile(fd_.get(), facts)) {
    // On failure the descriptor is closed, so the object never keeps a file whose identity is
    // unknown.
    fd_.Reset();
    return ReadFailure(path, error.value());
  }
  identity_.device = facts.device;
  identity_.inode = facts.inode;
  // This is the size at open time. FindLineEnds reads only up to it, so bytes appended after Open
  // are not seen.
  identity_.size = facts.size;
  identity_.modifiedNs = facts.modifiedNs;
  return Status::Ok();
}

Status ReadOnlyFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const {
  if (const std::error_code error = itemsmith::ReadAt(fd_.get(), offset, length, out)) {
    return ReadFailure(path_, error.value());
  }
  // A short read means the file shrank after Open. For example, asking for 65536 bytes 1000 bytes
  // before the new end gives 1000, which is reported as invalid input rather than as an errno
  // failure.
  if (out.size() < length) {
    std::string message = Utf8Text("读取时文件变短了：");
    message += Utf8Text(path_);
    message += Utf8Text("。另一个程序可能正在修改它，请稍后再试。");
    return Status::Fail(ToolError::kInvalidInput, std::move(message));
  }
  return Status::Ok();
}

Status FindLineEnds(const ReadOnlyFile& file, bool& cr, bool& lf) {
  const std::uint64_t size = file.identity().size;
  std::string block;
  // Both flags are only ever set here, never cleared, so callers start them false. A cr already
  // true reads nothing. After an early stop, lf speaks only for the blocks read so far.
  for (std::uint64_t at = 0; at < size && !cr; at += kTailBlock) {
    if (Status s = file.ReadAt(at, std::min(kTailBlock, size - at), block); !s) return s;
    cr = std::memchr(block.data(), '\r', block.size()) != nullptr;
    lf = lf || std::memchr(block.data(), '\n', block.size()) != nullptr;
  }
  return Status::Ok();
}

Result<std::uint64_t> LineNumberAt(const ReadOnlyFile& file, std::uint64_t offset) {
  std::uint64_t line = 1;
  std::string buffer;
  for (std::uint64_t at = 0; at < offset; at += kTailBlock) {
    if (Status s = file.ReadAt(at, std::min(kTailBlock, offset - at), buffer); !s) return s;
    line += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.end(), '\n'));
  }
  return line;
}

}  // namespace itemsmith
