#pragma once

// The record of the tool's last write (one insert press or one batch), so that it can
// be taken back once: both files cut back to their sizes before it, only while each
// still ends with exactly the bytes written then.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entries/append_entries.h"
#include "entries/append_journal.h"
#include "entries/tracked_append.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "platform/status.h"

namespace itemsmith {

// What one write appended; a file that received nothing has no record.
struct LastWrite {
  std::optional<AppendRecord> client;
  std::optional<AppendRecord> server;
  bool batch = false;  // a batch rather than one press, for the messages
  // What the form's identifier box showed before the write and what the write left in
  // it (the stepped identifier), so that its undo can put the box back; empty when
  // unknown (a write read back from the command line's file, entries given to the
  // writer without them).
  CodePageText itemIdBefore;
  CodePageText itemIdAfter;
};

// Told of each undo on the thread that ran it: its answer and, when it was done, the
// write it took back.
using UndoListener = std::function<void(const Status& undone, const std::optional<LastWrite>&)>;

// Holds the last write. Any thread: the writer thread records, the window undoes.
class LastWriteLog {
 public:
  // With a `journalFolder` (the user's state folder) each undo is journalled
  // there before its first cut, so that an undo killed between its two cuts is finished
  // at the next start, and one killed before them is not done at all.
  explicit LastWriteLog(NativePath journalFolder = {}) : journalFolder_(std::move(journalFolder)) {}

  void Record(LastWrite write);

  // A copy of the last write recorded, if any: how a caller that made one press learns
  // what was written.
  std::optional<LastWrite> Last();

  // Cuts back the last write: the server file first, then the client file, each only
  // when it is unchanged since; when either has changed, neither is touched and the
  // answer says which and why. Once done (or refused because nothing can be undone)
  // the record is gone: an undo works once per write. Both files stay locked from the
  // checks to the cut; while another program holds a lock the undo waits as `wait`
  // says, and when that runs out refuses and keeps the record for a later try.
  Status UndoLast(const LockWait& wait = {});

  // Tells `listener` of every undo from now on, whoever asked for it. Set before any
  // undo runs (it is read without the lock).
  void SetUndoListener(UndoListener listener) { listener_ = std::move(listener); }

 private:
  Status Undo(const LockWait& wait, std::optional<LastWrite>& undone);

  const NativePath journalFolder_;
  UndoListener listener_;
  std::mutex mutex_;
  std::optional<LastWrite> last_;
};

// Writes `text` to `target` as `place` says: appended, or inserted before its trailer.
Result<AppendRecord> WritePlaced(const LockedTarget& target, const Placement& place,
                                 const std::string& text);

// The journal's plan for the pair's write: each file, its byte count and placement.
std::vector<PlannedAppend> PlannedPair(const BuiltEntries& entries);

// After the second file of a pair failed: cuts the first file's append `first` back and
// says so after `failure`'s message.
Status WithFirstCutBack(const Status& failure, const AppendRecord& first);

// The insert action's append under `locks` (taken for the client path, then the server
// path, before the press's checks): the client record, then the server entry, as one
// whole. A server file that cannot be written, any client file but a missing one, or a
// path that no longer names its locked file writes neither; a server entry that fails
// takes the client record back. A missing client file lets the server entry be written,
// with the client's notice. Refusals go to `notices`; a write is recorded in `log` when
// given, and answered.
std::optional<LastWrite> AppendLockedPair(const BuiltEntries& entries, const TargetLocks& locks,
                                          NoticeSink& notices, LastWriteLog* log);

}  // namespace itemsmith
