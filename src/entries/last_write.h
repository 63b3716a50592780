#pragma once

// The record of the tool's last write (one insert press or one batch), so that it can
// be taken back once: both files cut back to their sizes before it, only while each
// still ends with exactly the bytes written then.

#include <mutex>
#include <optional>

#include "entries/append_entries.h"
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
};

// Holds the last write. Any thread: the writer thread records, the window undoes.
class LastWriteLog {
 public:
  void Record(LastWrite write);

  // Cuts back the last write: the server file first, then the client file, each only
  // when it is unchanged since; when either has changed, neither is touched and the
  // answer says which and why. Once done (or refused because nothing can be undone)
  // the record is gone: an undo works once per write.
  Status UndoLast();

 private:
  std::mutex mutex_;
  std::optional<LastWrite> last_;
};

// The insert action's append (client record, then server entry, each file on its own
// as before) with the write recorded in `log` when anything was written.
void AppendBuiltEntriesRecorded(const BuiltEntries& entries, NoticeSink& notices,
                                LastWriteLog& log);

}  // namespace itemsmith
