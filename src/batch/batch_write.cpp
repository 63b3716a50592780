#include "batch/batch_write.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entries/append_journal.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "fileutil/write_steps.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Entries that go in exactly as built: at the end, with the built line ends.
bool IsPlainAppend(const Placement& place) {
  return !place.inside && place.prefix.empty() && place.lineEnd == LineEnd::kCrLf &&
         place.indentDelta == 0 && !place.atLineStart;
}

// Hands out the entries of every round in chunks of whole entries, each built straight
// into the chunk.
ChunkSource EntryChunks(const BatchPlan& plan, TargetFile file, const BatchProgress& progress) {
  struct Cursor {
    size_t next = 0;
    FormValues round;
    JobTexts jobs;
  };
  auto cursor = std::make_shared<Cursor>();
  cursor->round = plan.form;
  cursor->jobs = BuildJobs(plan.form);  // the job boxes are the same in every round
  const BatchStage stage =
      file == TargetFile::kClient ? BatchStage::kWritingClient : BatchStage::kWritingServer;
  const Placement& place = file == TargetFile::kClient ? plan.clientPlace : plan.serverPlace;
  return [&plan, &place, file, progress, stage, cursor](std::string& chunk, Status&) {
    const size_t total = plan.rows.size();
    if (cursor->next >= total) return false;
    const bool first = cursor->next == 0;
    chunk.reserve(kBatchChunkBytes + 4096);
    while (cursor->next < total && chunk.size() < kBatchChunkBytes) {
      ApplyRound(plan, cursor->next++, cursor->round);
      if (file == TargetFile::kClient) {
        AppendClientEntry(cursor->round, cursor->jobs, chunk);
      } else {
        AppendServerEntry(cursor->round, cursor->jobs, chunk);
      }
    }
    if (!IsPlainAppend(place)) chunk = PlacedText(place, chunk, first, cursor->next >= total);
    if (progress) progress(stage, cursor->next, total);
    return true;
  };
}

// What the write pass will put in each file, from the check pass when it counted and
// the entries go in as built, else from building every pair once more.
void CountEntryBytes(const BatchPlan& plan, std::uint64_t& client, std::uint64_t& server) {
  if (plan.entryBytesCounted && IsPlainAppend(plan.clientPlace) &&
      IsPlainAppend(plan.serverPlace)) {
    client = plan.clientBytes;
    server = plan.serverBytes;
    return;
  }
  client = server = 0;
  FormValues round = plan.form;
  const JobTexts jobs = BuildJobs(plan.form);
  std::string text;
  const size_t rows = plan.rows.size();
  for (size_t row = 0; row < rows; ++row) {
    ApplyRound(plan, row, round);
    text.clear();
    AppendClientEntry(round, jobs, text);
    client += PlacedText(plan.clientPlace, text, row == 0, row + 1 == rows).size();
    text.clear();
    AppendServerEntry(round, jobs, text);
    server += PlacedText(plan.serverPlace, text, row == 0, row + 1 == rows).size();
  }
}

// The journal's plan of the batch's write to `path`.
PlannedAppend Planned(const NativePath& path, std::uint64_t bytes, const Placement& place) {
  return {path, bytes, place.inside, place.offset, place.trailer};
}

Result<AppendRecord> WriteChunks(const LockedTarget& target, const Placement& place,
                                 const ChunkSource& source, std::stop_token cancel) {
  if (!place.inside) return AppendChunks(target, source, cancel);
  return InsertChunks(target, place.offset, place.trailer, source, cancel);
}

Result<BatchSummary> AppendBoth(const BatchPlan& plan, const BatchProgress& progress,
                                std::stop_token cancel, LastWriteLog* log,
                                const TargetLocks* locks);

}  // namespace

Result<BatchSummary> WriteBatch(const BatchPlan& plan, const BatchProgress& progress,
                                std::stop_token cancel, LastWriteLog* log,
                                NativePathView journalFolder, const TargetLocks* locks) {
  if (!plan.status.ok()) return plan.status;
  if (plan.rows.empty()) {
    return Status::Fail(ToolError::kNotFound, Utf8Text("没有要生成的行"));
  }
  if (journalFolder.empty()) return AppendBoth(plan, progress, cancel, log, locks);

  std::uint64_t clientBytes = 0;
  std::uint64_t serverBytes = 0;
  CountEntryBytes(plan, clientBytes, serverBytes);
  // A file that cannot be looked at is left out; its append then fails and writes nothing.
  const std::vector<JournalFile> files =
      JournalFor({Planned(plan.form.clientFilePath, clientBytes, plan.clientPlace),
                  Planned(plan.form.serverFilePath, serverBytes, plan.serverPlace)});
  if (Status journal = WriteAppendJournal(journalFolder, files); !journal.ok()) return journal;
  PassWriteStep(WriteStep::kJournalWritten);
  Result<BatchSummary> written = AppendBoth(plan, progress, cancel, log, locks);
  PassWriteStep(WriteStep::kJournalRemoving);
  // Both appends are over, whole or taken back: the journal has done its work. One that
  // cannot be removed changes nothing about what was written: both files hold the whole
  // batch (or neither does), and the next start leaves whole appends alone. So the
  // outcome stands, with a word about the journal.
  if (Status removed = RemoveAppendJournal(journalFolder, files); !removed.ok()) {
    Utf8Text note = removed.message() + Utf8Text(kJournalLeftBehindUtf8);
    if (!written.ok()) return Status(written.status.code(), written.status.message() + '\n' + note);
    if (!written.value.notices.empty()) written.value.notices += '\n';
    written.value.notices += note;
  }
  return written;
}

namespace {

Result<BatchSummary> AppendBoth(const BatchPlan& plan, const BatchProgress& progress,
                                std::stop_token cancel, LastWriteLog* log,
                                const TargetLocks* locks) {
  const NativePath& clientPath = plan.form.clientFilePath;
  const NativePath& serverPath = plan.form.serverFilePath;
  Result<TargetLocks> own;
  const TargetLocks* held = locks;
  if (held == nullptr || !held->Find(clientPath) || !held->Find(serverPath)) {
    own = TargetLocks::Take({clientPath, serverPath});
    if (!own.ok()) return own.status;
    held = &own.value;
  }
  const LockedTarget& clientFile = *held->Find(clientPath);
  const LockedTarget& serverFile = *held->Find(serverPath);
  // Both paths still name what the check pass read, or neither file is written.
  if (Status named = held->StillNamed(); !named.ok()) return named;
  Result<AppendRecord> client = WriteChunks(
      clientFile, plan.clientPlace, EntryChunks(plan, TargetFile::kClient, progress), cancel);
  if (!client.ok()) return client.status;
  PassWriteStep(WriteStep::kFirstFileDone);
  Result<AppendRecord> server = WriteChunks(
      serverFile, plan.serverPlace, EntryChunks(plan, TargetFile::kServer, progress), cancel);
  if (!server.ok()) return WithFirstCutBack(server.status, client.value);
  PassWriteStep(WriteStep::kSecondFileDone);

  BatchSummary summary;
  summary.written = plan.rows.size();
  summary.clientFilePath = plan.form.clientFilePath;
  summary.serverFilePath = plan.form.serverFilePath;
  summary.firstItemId = plan.ids.Text(0);
  summary.lastItemId = plan.ids.Text(plan.rows.size() - 1);
  summary.clientBytes = client.value.end - client.value.start;
  summary.serverBytes = server.value.end - server.value.start;
  summary.notices = BatchNotices(plan);
  for (const Placement* place : {&plan.clientPlace, &plan.serverPlace}) {
    if (place->notice.empty()) continue;
    if (!summary.notices.empty()) summary.notices += '\n';
    summary.notices += place->notice;
  }
  if (log != nullptr) {
    // The identifier box as the page showed it before the batch and as it leaves it.
    LastWrite write{client.value, server.value, true, plan.form.itemId, plan.form.itemId};
    if (plan.form.autoIncrement) write.itemIdAfter = summary.lastItemId;
    log->Record(std::move(write));
  }
  return summary;
}

}  // namespace

Utf8Text SummaryText(const BatchSummary& summary) {
  Utf8Text text = Utf8Text("已写入 ") + std::to_string(summary.written) + Utf8Text(" 条：客户端 ") +
                  Utf8Text(summary.clientFilePath) + Utf8Text("，服务端 ") +
                  Utf8Text(summary.serverFilePath) + Utf8Text("，道具ID ") +
                  CodePageToUtf8(summary.firstItemId);
  if (summary.lastItemId != summary.firstItemId) {
    text += Utf8Text(" 至 ") + CodePageToUtf8(summary.lastItemId);
  }
  if (!summary.notices.empty()) text += '\n' + summary.notices;
  return text;
}

}  // namespace itemsmith
