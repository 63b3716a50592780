/*
 * Reads and writes the batch lines file in the state folder. Load clears temporaries left by an
 * interrupted save, then opens, checks the size, reads and checks the UTF-8. Any failure becomes a
 * notice that names the file and the reason. Save keeps a file only for the largest sequence seen.
 */
#include "ui/saved_batch_lines.h"

#include <exception>

#include "entries/append_journal.h"
#include "platform/code_page.h"
#include "platform/error_reason.h"
#include "platform/file_system.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"

namespace itemsmith {
namespace {

constexpr std::string_view kFileName = "batch-lines.txt";

Status NotLoaded(const NativePath& path, std::error_code error, const Utf8Text& why) {
  static const Utf8Text kBefore = "：上次的批量行无法载入（";
  static const Utf8Text kAfter = "），批量行从空白开始；改动批量行后此文件会被替换";
  return Status(error, path + kBefore + why + kAfter);
}

}  // namespace

// An empty state folder leaves path_ empty. Load and Save then answer at once without touching the
// file system.
SavedBatchLines::SavedBatchLines(const NativePath& stateFolder)
    : folder_(stateFolder),
      path_(stateFolder.empty() ? NativePath() : stateFolder + "/" + std::string(kFileName)) {}

Result<std::string> SavedBatchLines::Load() const {
  if (path_.empty()) return std::string();
  // What a process killed while saving left beside the file.
  RemoveStrayTemporaries(path_);
  RegularFile file = OpenRegularFile(path_);
  // A file never written, or removed by an empty save, reads as no lines rather than as an error.
  if (file.failedAt == FileStep::kOpen && file.error == std::errc::no_such_file_or_directory) {
    return std::string();
  }
  if (file.failedAt != FileStep::kNone) {
    return NotLoaded(path_, file.error, ErrorReasonText(file.error.value()));
  }
  // Checked before reading, so an oversized file is never allocated: 64ull << 20 is 67,108,864
  // bytes.
  if (static_cast<std::uint64_t>(file.status.st_size) > kMaxSavedBatchLinesBytes) {
    return NotLoaded(path_, std::make_error_code(std::errc::file_too_large),
                     Utf8Text("文件超过 64 MB"));
  }
  std::string content;
  try {
    if (const std::error_code error = ReadAll(file.fd.get(), content)) {
      return NotLoaded(path_, error, ErrorReasonText(error.value()));
    }
  } catch (const std::exception&) {
    return NotLoaded(path_, std::make_error_code(std::errc::not_enough_memory),
                     Utf8Text("内存不足"));
  }
  if (!IsValidUtf8(content)) {
    return NotLoaded(path_, make_error_code(ToolError::kInvalidInput), Utf8Text("不是 UTF-8 文本"));
  }
  return content;
}

Status SavedBatchLines::Save(std::uint64_t sequence, std::string_view utf8) {
  if (path_.empty()) return Status::Ok();
  // The sequence check and the write happen under one lock. An older save that waits on the lock
  // therefore finds saved_ raised and returns without writing.
  const std::lock_guard lock(mutex_);
  if (sequence < saved_) return Status::Ok();  // a newer text is kept already
  saved_ = sequence;
  std::error_code error;
  if (utf8.empty()) {
    error = RemoveFile(path_);
    // Removing a file that is already gone counts as success.
    if (error == std::errc::no_such_file_or_directory) error.clear();
  } else {
    error = EnsureJournalFolder(folder_);
    if (!error) error = ReplaceFileWhole(path_, utf8);
  }
  if (!error) return Status::Ok();
  static const Utf8Text kBefore = "：批量行无法保存（";
  static const Utf8Text kAfter = "），关闭窗口后这些行不会保留";
  return Status(error, path_ + kBefore + ErrorReasonText(error.value()) + kAfter);
}

}  // namespace itemsmith
