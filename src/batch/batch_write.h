#pragma once

// The write pass of a checked batch: every client record to the client file as one
// whole-or-nothing append, then every server entry to the server file the same way.
// The entries are built again in whole-entry chunks of about 256 KB, so a batch of any
// size holds one chunk at a time, never all its text.

#include <cstddef>
#include <string_view>

#include "batch/batch_plan.h"
#include "entries/last_write.h"
#include "platform/status.h"

namespace itemsmith {

inline constexpr size_t kBatchChunkBytes = 256 * 1024;

struct BatchSummary {
  size_t written = 0;  // rounds
  NativePath clientFilePath;
  NativePath serverFilePath;
  CodePageText firstItemId;
  CodePageText lastItemId;
  std::uint64_t clientBytes = 0;
  std::uint64_t serverBytes = 0;
  // The check pass's notices and server-rule warnings (BatchNotices); empty when none.
  Utf8Text notices;
};

// Writes a plan whose check pass passed (a refused plan is answered with its refusal
// and writes nothing). When the server append fails, the client append is cut back
// too, so the batch leaves both files as they were. `cancel` stops between chunks with
// the same cut-back. On success the write is recorded in `log` when given.
// With a `journalFolder` (the user's state folder) the batch first
// records its intent there (entries/append_journal.h) and removes the record when done,
// so a batch cut short by a crash is taken back at the next start; a journal that
// cannot be written refuses the batch before any byte. A journal that cannot be
// removed afterwards does not change the outcome: a written batch is still a success,
// with the journal named in its notices (the next start keeps a whole batch).
//
// `locks`, taken for the plan's client and server paths before its check pass, keep
// other copies of the tool out from the checks to the last byte; the appends go through
// their descriptors, and a path that no longer names its locked file refuses the batch
// before any byte. Without them the batch locks both files for the write alone.
Result<BatchSummary> WriteBatch(const BatchPlan& plan, const BatchProgress& progress = {},
                                std::stop_token cancel = {}, LastWriteLog* log = nullptr,
                                NativePathView journalFolder = {},
                                const TargetLocks* locks = nullptr);

// "已写入 3 条：客户端 …，服务端 …，道具ID 2000002 至 2000004", then the notices on
// lines of their own.
Utf8Text SummaryText(const BatchSummary& summary);

}  // namespace itemsmith
