#include "entries/tracked_append.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "entries/own_writes.h"
#include "fileutil/file_helpers.h"
#include "fileutil/write_steps.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

constexpr size_t kReadChunk = 256 * 1024;

Status SystemFailure(int code, NativePathView path, std::string_view whatUtf8) {
  return Status::FromErrno(code, Utf8Text(path) + ": " + Utf8Text(whatUtf8) + ErrorText(code));
}

// Cuts [start, end) off when the file still ends at `end`; another program's later
// append would otherwise be cut with ours.
bool CutIfTail(int fd, off_t start, off_t end) {
  FileFacts info;
  if (FactsOfOpenFile(fd, info) || info.size != static_cast<std::uint64_t>(end)) return false;
  return !TruncateFile(fd, start);
}

// Whether the bytes of an open file from `start` on are exactly `bytes`; false also when
// they cannot all be read.
bool SameBytes(int fd, std::uint64_t start, std::string_view bytes) {
  std::string buffer;
  for (size_t done = 0; done < bytes.size(); done += buffer.size()) {
    const size_t want = std::min(kReadChunk, bytes.size() - done);
    if (ReadAt(fd, start + done, want, buffer) || buffer.size() != want) return false;
    if (bytes.compare(done, want, buffer) != 0) return false;
  }
  return true;
}

// Hash of the bytes [start, end) of an open file; false when they cannot all be read.
bool HashRange(int fd, std::uint64_t start, std::uint64_t end, std::uint64_t& hash) {
  std::string buffer;
  hash = kContentHashStart;
  for (std::uint64_t at = start; at < end; at += buffer.size()) {
    const std::uint64_t want = std::min<std::uint64_t>(kReadChunk, end - at);
    if (ReadAt(fd, at, want, buffer) || buffer.size() != want) return false;
    hash = ContentHash(buffer, hash);
  }
  return true;
}

// Where our bytes lie in the file. `start` begins as the size at opening and is
// corrected after the first write by the offset the append actually went to (another
// program may have appended in between).
struct WrittenRange {
  off_t start = 0;
  off_t end = 0;
  bool wroteAny = false;

  // After `size` bytes went in whole.
  void Wrote(int fd, off_t size) {
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (!wroteAny && offset >= size) start = offset - size;
    end = offset >= 0 ? offset : end + size;
    wroteAny = true;
  }
  // After a failed write: part of the chunk may be in the file, so the offset as it
  // stands says where our bytes end.
  void WrotePart(int fd) {
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset > end) {
      if (!wroteAny) start = std::min<off_t>(start, offset);
      end = offset;
      wroteAny = true;
    }
  }
};

// The record keeps the appended bytes while they fit its limit, and none once they do not.
void KeepBytes(std::string_view chunk, bool& keepBytes, std::string& kept) {
  if (keepBytes && kept.size() + chunk.size() <= kKeptAppendBytes) {
    kept += chunk;
  } else if (keepBytes) {
    keepBytes = false;
    std::string().swap(kept);
  }
}

// Appends the source's chunks until it ends; answers what stopped it early, or ok.
Status AppendAll(int fd, NativePathView path, const ChunkSource& source, std::stop_token cancel,
                 WrittenRange& range, AppendRecord& record, bool& keepBytes) {
  Status failure;
  std::string chunk;
  for (;;) {
    if (cancel.stop_requested()) {
      return Status::Fail(ToolError::kCancelled, Utf8Text("写入已取消"));
    }
    chunk.clear();
    if (!source(chunk, failure)) return failure;
    if (chunk.empty()) continue;
    if (const std::error_code error = WriteAll(fd, chunk)) {
      range.WrotePart(fd);
      return SystemFailure(error.value(), path, "写入失败：");
    }
    range.Wrote(fd, static_cast<off_t>(chunk.size()));
    record.hash = ContentHash(chunk, record.hash);
    KeepBytes(chunk, keepBytes, record.bytes);
  }
}

// A descriptor of our own on the locked file `target`, once its path still names it, and
// the file's state now. Written through it and closed at the end: only a close that
// succeeded says the bytes reached the file; the lock stays with `target`.
Status OpenLockedForWrite(const LockedTarget& target, UniqueFd& file, FileFacts& info) {
  if (!target.fd.valid()) return target.failure;
  if (Status named = target.StillNamed(); !named.ok()) return named;
  file = DuplicateFile(target.fd.get());
  if (!file.valid()) return SystemFailure(errno, target.path, "无法打开：");
  if (const std::error_code error = FactsOfOpenFile(file.get(), info)) {
    return SystemFailure(error.value(), target.path, "无法读取文件信息：");
  }
  return Status::Ok();
}

// The failure, saying whether our bytes could be cut back: only while the file still
// ends with them.
Status CutBack(int fd, const Status& failure, const WrittenRange& range) {
  Utf8Text message = failure.message();
  if (range.wroteAny && range.end > range.start && !CutIfTail(fd, range.start, range.end)) {
    message += Utf8Text("；文件已被其他程序改动，已写入的部分未能撤回");
  } else {
    message += Utf8Text("；文件保持原样");
  }
  return Status(failure.code(), std::move(message));
}

// Tells those who remember the file's state that this write of ours made its new one.
void NoteWrite(int fd, const FileFacts& before, std::uint64_t offset, std::uint64_t inserted) {
  FileFacts after;
  if (FactsOfOpenFile(fd, after)) return;
  NoteOwnWrite({before.device, before.inode, before.size, before.modifiedNs, offset, inserted,
                after.size, after.modifiedNs});
}

}  // namespace

std::uint64_t ContentHash(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

Result<AppendRecord> AppendChunks(const LockedTarget& target, const ChunkSource& source,
                                  std::stop_token cancel) {
  const NativePathView path = target.path;
  UniqueFd file;
  FileFacts info;
  if (Status opened = OpenLockedForWrite(target, file, info); !opened.ok()) return opened;

  AppendRecord record;
  record.path = NativePath(path);
  record.device = info.device;
  record.inode = info.inode;
  record.hash = kContentHashStart;
  const auto sizeBefore = static_cast<off_t>(info.size);
  WrittenRange range{sizeBefore, sizeBefore};
  bool keepBytes = true;

  const Status failure = AppendAll(file.get(), path, source, cancel, range, record, keepBytes);
  if (!failure.ok()) return CutBack(file.get(), failure, range);
  if (range.start == sizeBefore) {
    NoteWrite(file.get(), info, static_cast<std::uint64_t>(range.start),
              static_cast<std::uint64_t>(range.end - range.start));
  }
  if (const std::error_code error = file.Close()) {
    return SystemFailure(error.value(), path, "关闭失败：");
  }
  record.start = static_cast<std::uint64_t>(range.start);
  record.end = static_cast<std::uint64_t>(range.end);
  // The bytes kept are those of this call only when the file's offsets agree.
  record.bytesKept = keepBytes && record.bytes.size() == record.end - record.start;
  if (!record.bytesKept) std::string().swap(record.bytes);
  return record;
}

Result<AppendRecord> AppendChunks(NativePathView path, const ChunkSource& source,
                                  std::stop_token cancel) {
  Result<TargetLocks> locks = TargetLocks::Take({NativePath(path)});
  if (!locks.ok()) return locks.status;
  return AppendChunks(locks.value.at(0), source, cancel);
}

std::error_code RestoreTrailer(int fd, std::uint64_t insertAt, std::string_view trailer) {
  if (std::error_code error = TruncateFile(fd, static_cast<off_t>(insertAt))) return error;
  if (::lseek(fd, static_cast<off_t>(insertAt), SEEK_SET) < 0)
    return {errno, std::generic_category()};
  return WriteAll(fd, trailer);
}

namespace {

// The insertion's failure, after putting the file back as it was.
Status PutBack(int fd, const Status& failure, std::uint64_t offset, std::string_view trailer) {
  Utf8Text message = failure.message();
  if (RestoreTrailer(fd, offset, trailer)) {
    message += Utf8Text("；文件未能恢复原样，请检查插入位置之后的内容");
  } else {
    message += Utf8Text("；文件保持原样");
  }
  return Status(failure.code(), std::move(message));
}

}  // namespace

Result<AppendRecord> InsertChunks(const LockedTarget& target, std::uint64_t offset,
                                  std::string_view trailer, const ChunkSource& source,
                                  std::stop_token cancel) {
  const NativePathView path = target.path;
  UniqueFd file;
  FileFacts info;
  if (Status opened = OpenLockedForWrite(target, file, info); !opened.ok()) return opened;
  const std::uint64_t size = info.size;
  if (size < offset || size - offset != trailer.size() || !SameBytes(file.get(), offset, trailer)) {
    return Status::Fail(ToolError::kChangedSince,
                        Utf8Text(path) + Utf8Text(": 文件在检查之后被改动了，未写入：请重新插入"));
  }
  AppendRecord record;
  record.path = NativePath(path);
  record.device = info.device;
  record.inode = info.inode;
  record.hash = kContentHashStart;
  record.inside = true;
  record.insertAt = offset;
  record.trailer = std::string(trailer);
  if (const std::error_code error = TruncateFile(file.get(), static_cast<off_t>(offset))) {
    return SystemFailure(error.value(), path, "截断失败，未写入：");
  }
  PassWriteStep(WriteStep::kTrailerCut);
  WrittenRange range{static_cast<off_t>(offset), static_cast<off_t>(offset)};
  bool keepBytes = true;
  Status failure = AppendAll(file.get(), path, source, cancel, range, record, keepBytes);
  if (failure.ok()) {
    PassWriteStep(WriteStep::kEntriesInserted);
    if (const std::error_code error = WriteAll(file.get(), trailer)) {
      failure = SystemFailure(error.value(), path, "写入失败：");
    }
  }
  if (!failure.ok()) return PutBack(file.get(), failure, offset, trailer);
  const std::uint64_t inserted = static_cast<std::uint64_t>(range.end) - offset;
  NoteWrite(file.get(), info, offset, inserted);
  if (const std::error_code error = file.Close()) {
    return SystemFailure(error.value(), path, "关闭失败：");
  }
  record.start = size;
  record.end = size + inserted;
  record.bytesKept = keepBytes && record.bytes.size() == inserted;
  if (!record.bytesKept) std::string().swap(record.bytes);
  return record;
}

ChunkSource OneChunk(std::string bytes) {
  return [bytes = std::move(bytes), given = false](std::string& chunk, Status&) mutable {
    if (given) return false;
    given = true;
    chunk = std::move(bytes);
    return true;
  };
}

namespace {

// Opens the file of `record` and answers why it may not be cut back, or ok.
Status OpenOurTail(const AppendRecord& record, UniqueFd& file) {
  const auto refuse = [&](std::string_view whyUtf8) {
    return Status::Fail(ToolError::kChangedSince, Utf8Text(record.path) + ": " + Utf8Text(whyUtf8));
  };
  file = OpenFile(record.path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!file.valid()) return SystemFailure(errno, record.path, "无法打开，未撤销：");
  const int fd = file.get();
  FileFacts info;
  std::uint64_t hash = 0;
  if (const std::error_code error = FactsOfOpenFile(fd, info)) {
    return SystemFailure(error.value(), record.path, "无法读取文件信息，未撤销：");
  }
  if (info.device != record.device || info.inode != record.inode) {
    return refuse("已被另一个文件替换，未撤销");
  }
  if (info.size != record.end) {
    return refuse("写入之后文件大小已改变（可能有其他程序追加或改动），未撤销");
  }
  // An insertion's bytes lie at `insertAt`, with the trailer after them to the end.
  const std::uint64_t from = record.inside ? record.insertAt : record.start;
  const std::uint64_t to = from + (record.end - record.start);
  const bool same = record.bytesKept ? SameBytes(fd, from, record.bytes)
                                     : HashRange(fd, from, to, hash) && hash == record.hash;
  if (!same || (record.inside && !SameBytes(fd, to, record.trailer))) {
    return refuse(record.inside ? "插入的内容或它后面的内容已改变，未撤销"
                                : "文件末尾已不是上次写入的内容，未撤销");
  }
  return Status::Ok();
}

}  // namespace

Status CheckStillTail(const AppendRecord& record) {
  UniqueFd file;
  return OpenOurTail(record, file);
}

Status CutBackAppend(const AppendRecord& record) {
  UniqueFd file;
  Status status = OpenOurTail(record, file);
  if (!status.ok()) return status;
  const std::error_code error = record.inside
                                    ? RestoreTrailer(file.get(), record.insertAt, record.trailer)
                                    : TruncateFile(file.get(), static_cast<off_t>(record.start));
  if (error) return SystemFailure(error.value(), record.path, "截断失败，未撤销：");
  return status;
}

}  // namespace itemsmith
