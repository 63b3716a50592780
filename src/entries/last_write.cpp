#include "entries/last_write.h"

#include <utility>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

std::optional<AppendRecord> AppendOne(std::string_view path, std::string bytes,
                                      NoticeSink& notices) {
  bool given = false;
  const ChunkSource source = [&](std::string& chunk, Status&) {
    if (given) return false;
    given = true;
    chunk = std::move(bytes);
    return true;
  };
  Result<AppendRecord> appended = AppendChunks(path, source);
  if (!appended.ok()) {
    notices.PostNotice(appended.status.message());
    return std::nullopt;
  }
  return appended.value;
}

}  // namespace

void LastWriteLog::Record(LastWrite write) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!write.client && !write.server) return;  // nothing written: the last write stands
  last_ = std::move(write);
}

Status LastWriteLog::UndoLast() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!last_) {
    return Status::Fail(ToolError::kNotFound,
                        Utf8ToCodePage("没有可以撤销的写入（每次写入只能撤销一次）"));
  }
  const LastWrite write = std::move(*last_);
  last_.reset();
  // Both or neither: check both files before cutting either.
  for (const std::optional<AppendRecord>* record : {&write.server, &write.client}) {
    if (!*record) continue;
    if (Status check = CheckStillTail(**record); !check.ok()) {
      return Status(check.code(), check.message() + Utf8ToCodePage("；两个文件都未改动"));
    }
  }
  for (const std::optional<AppendRecord>* record : {&write.server, &write.client}) {
    if (!*record) continue;
    if (Status cut = CutBackAppend(**record); !cut.ok()) return cut;
  }
  return Status::Ok();
}

void AppendBuiltEntriesRecorded(const BuiltEntries& entries, NoticeSink& notices,
                                LastWriteLog& log) {
  LastWrite write;
  write.client = AppendOne(entries.clientPath, entries.clientEntry, notices);
  write.server = AppendOne(entries.serverPath, entries.serverEntry, notices);
  log.Record(std::move(write));
}

}  // namespace itemsmith
