#include "entries/last_write.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "entries/append_journal.h"
#include "entries/not_written.h"
#include "fileutil/write_steps.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Why the pair may not be written at all, or ok. A missing client file alone is no
// reason: the server file then grows by itself, as it always did.
Status PairRefusal(const LockedTarget& client, const LockedTarget& server,
                   const TargetLocks& locks) {
  const auto neither = [](const Status& why) {
    return Status(why.code(),
                  why.message() + Utf8Text("；") + NotWrittenText(NotWritten::kBothFiles));
  };
  if (!server.fd.valid()) return neither(server.failure);
  const bool clientMissing = client.failure.code() == std::errc::no_such_file_or_directory;
  if (!client.fd.valid() && !clientMissing) return neither(client.failure);
  return locks.StillNamed();
}

// The journal of an undo: the write it takes back, recorded as its append was (each
// file's size before it and the bytes it added; client first, as the write named them).
// The next start reads it as it reads an interrupted append: an undo killed after its
// first cut finds one file back at its size before and the other still whole, and the
// other is cut back too; one killed before either cut finds both whole, and both stay.
// A file whose path no longer resolves to the recorded file is left out.
std::vector<JournalFile> UndoJournal(const LastWrite& write) {
  std::vector<JournalFile> files;
  for (const std::optional<AppendRecord>* record : {&write.client, &write.server}) {
    if (!*record) continue;
    const AppendRecord& append = **record;
    std::vector<JournalFile> found = JournalFor(
        {{append.path, append.end - append.start, append.inside, append.insertAt, append.trailer}});
    if (found.size() != 1 || found[0].device != append.device || found[0].inode != append.inode) {
      continue;
    }
    found[0].sizeBefore = append.start;
    files.push_back(std::move(found[0]));
  }
  return files;
}

// Cuts the server file back, then the client file.
Status CutBothBack(const LastWrite& write) {
  WriteStep step = WriteStep::kFirstFileDone;
  for (const std::optional<AppendRecord>* record : {&write.server, &write.client}) {
    if (!*record) continue;
    if (Status cut = CutBackAppend(**record); !cut.ok()) return cut;
    PassWriteStep(step);
    step = WriteStep::kSecondFileDone;
  }
  return Status::Ok();
}

}  // namespace

Result<AppendRecord> WritePlaced(const LockedTarget& target, const Placement& place,
                                 const std::string& text) {
  if (!place.inside) return AppendChunks(target, OneChunk(text));
  return InsertChunks(target, place.offset, place.trailer, OneChunk(text));
}

std::vector<PlannedAppend> PlannedPair(const BuiltEntries& entries) {
  std::vector<PlannedAppend> planned;
  const std::pair<const NativePath*, const Placement*> sides[] = {
      {&entries.clientPath, &entries.clientPlace}, {&entries.serverPath, &entries.serverPlace}};
  for (const auto& [path, place] : sides) {
    const std::string& text =
        path == &entries.clientPath ? entries.clientEntry : entries.serverEntry;
    planned.push_back({*path, text.size(), place->inside, place->offset, place->trailer});
  }
  return planned;
}

void LastWriteLog::Record(LastWrite write) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!write.client && !write.server) return;  // nothing written: the last write stands
  last_ = std::move(write);
}

std::optional<LastWrite> LastWriteLog::Last() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

Status LastWriteLog::UndoLast(const LockWait& wait) {
  std::optional<LastWrite> undone;
  Status status = Undo(wait, undone);
  if (listener_) listener_(status, status.ok() ? undone : std::nullopt);
  return status;
}

Status LastWriteLog::Undo(const LockWait& wait, std::optional<LastWrite>& undone) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!last_) {
    return Status::Fail(ToolError::kNotFound,
                        Utf8Text("没有可以撤销的写入（每次写入只能撤销一次）"));
  }
  std::vector<NativePath> paths;
  for (const std::optional<AppendRecord>* record : {&last_->server, &last_->client}) {
    if (*record) paths.push_back((*record)->path);
  }
  // Locked before the checks, so no other copy of the tool appends between them and
  // the cut. A lock that stays held keeps the record: the undo can be tried again.
  const Result<TargetLocks> locks = TargetLocks::Take(paths, wait);
  if (!locks.ok()) return locks.status;
  const LastWrite write = std::move(*last_);
  last_.reset();
  // Both or neither: check both files before cutting either.
  for (const std::optional<AppendRecord>* record : {&write.server, &write.client}) {
    if (!*record) continue;
    if (Status check = CheckStillTail(**record); !check.ok()) {
      return Status(check.code(), check.message() + Utf8Text("；两个文件都未改动"));
    }
  }
  // Journalled as an append is, and on the same terms: without a journal (none can be
  // written) the undo goes on as it always did.
  const std::vector<JournalFile> journal =
      journalFolder_.empty() ? std::vector<JournalFile>() : UndoJournal(write);
  const bool journalled = !journal.empty() && WriteAppendJournal(journalFolder_, journal).ok();
  if (journalled) PassWriteStep(WriteStep::kJournalWritten);
  Status cut = CutBothBack(write);
  if (journalled) {
    PassWriteStep(WriteStep::kJournalRemoving);
    // Left behind, it does no harm: a done undo leaves both files at their sizes before
    // the write, which the next start leaves alone.
    (void)RemoveAppendJournal(journalFolder_, journal);
  }
  if (cut.ok()) undone = write;
  return cut;
}

Status WithFirstCutBack(const Status& failure, const AppendRecord& first) {
  Utf8Text message = failure.message();
  if (Status cut = CutBackAppend(first); cut.ok()) {
    message += Utf8Text("\n客户端文件已撤回到写入之前：两个文件都保持原样");
  } else {
    message += Utf8Text("\n客户端文件的记录未能撤回：") + cut.message();
  }
  return Status(failure.code(), std::move(message));
}

std::optional<LastWrite> AppendLockedPair(const BuiltEntries& entries, const TargetLocks& locks,
                                          NoticeSink& notices, LastWriteLog* log) {
  const LockedTarget& client = locks.at(0);
  const LockedTarget& server = locks.at(1);
  if (Status refusal = PairRefusal(client, server, locks); !refusal.ok()) {
    notices.PostNotice(refusal.message());
    return std::nullopt;
  }
  LastWrite write;
  write.itemIdBefore = entries.itemIdBefore;
  write.itemIdAfter = entries.itemIdAfter;
  if (client.fd.valid()) {
    Result<AppendRecord> written = WritePlaced(client, entries.clientPlace, entries.clientEntry);
    if (!written.ok()) {
      notices.PostNotice(written.status.message() + Utf8Text("；") +
                         NotWrittenText(NotWritten::kBothFiles));
      return std::nullopt;
    }
    write.client = std::move(written.value);
    PassWriteStep(WriteStep::kFirstFileDone);
  }
  Result<AppendRecord> written = WritePlaced(server, entries.serverPlace, entries.serverEntry);
  if (!written.ok()) {
    notices.PostNotice(write.client ? WithFirstCutBack(written.status, *write.client).message()
                                    : written.status.message());
    return std::nullopt;
  }
  write.server = std::move(written.value);
  PassWriteStep(WriteStep::kSecondFileDone);
  // The server file grew alone: say why the client file did not.
  if (!client.fd.valid()) notices.PostNotice(client.failure.message());
  for (const Placement* place : {&entries.clientPlace, &entries.serverPlace}) {
    if (!place->notice.empty()) notices.PostNotice(place->notice);
  }
  if (log != nullptr) log->Record(write);
  return write;
}

}  // namespace itemsmith
