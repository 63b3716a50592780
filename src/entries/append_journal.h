#pragma once

// The journal of a batch append. A batch writes many megabytes to two files, and a
// process killed on the way would leave part of an entry at a file's end. So before
// writing, the batch records each file, its size before and the bytes it will add in
// a small journal next to the configuration file, written whole; it removes the
// journal once both appends are done. A journal found at the next start means the
// batch was cut short, or that its journal could not be removed: a file that holds
// part of its append is cut back to its size before; one that holds the whole of it is
// cut back only when another file of the journal shows the write stopped early, so a
// complete write is never taken back by a journal left behind. A file whose size lies
// outside [size, size + count] was changed by another program and is never cut.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// Next to "qv_configure.ini".
inline constexpr std::string_view kAppendJournalName = "qv_batch.journal";

struct JournalFile {
  CodePageText path;
  std::uint64_t sizeBefore = 0;
  std::uint64_t byteCount = 0;
};

// An append about to be made: at most `byteCount` bytes to the file at `path`.
struct PlannedAppend {
  CodePageText path;
  std::uint64_t byteCount = 0;
};

// The journal's record of `appends`, with each file's size as it is now. A file that
// cannot be looked at is left out: its append fails on its own and writes nothing.
std::vector<JournalFile> JournalFor(const std::vector<PlannedAppend>& appends);

// Added to the message of a journal that could not be removed after its write (UTF-8).
inline constexpr std::string_view kJournalLeftBehindUtf8 =
    "。写入已完整的文件在下次启动时保持原样，不会被撤回；仍请删除这个日志";

// `folder` (code page, no trailing "/") + "/" + kAppendJournalName.
CodePageText AppendJournalPath(std::string_view folder);

// What a journal holds: the files, and the process that wrote it, so that another
// running copy of the program is never taken for a crashed one.
struct Journal {
  long pid = 0;
  std::vector<JournalFile> files;
};

// The journal's text and back; a text that is not a whole journal fails to parse. A
// path holding a line break cannot be recorded and is refused.
Result<std::string> JournalText(const Journal& journal);
Result<Journal> ParseJournal(std::string_view text);

// Writes the journal in `folder` as a whole (temporary file, flush, rename). A failure
// names the journal and the reason; the batch must then not be written.
Status WriteAppendJournal(std::string_view folder, const std::vector<JournalFile>& files);

// Removes the journal in `folder`; ok when there is none.
Status RemoveAppendJournal(std::string_view folder);

// Runs `append`, which makes the `appends`, inside a journal in `folder`. A single
// write() is not safe from SIGKILL either: the kernel stops a write at a page boundary
// when the process is killed, leaving part of an entry. When the journal cannot be
// written, `append` runs without it, as it always did. Fails only when the journal
// cannot be removed afterwards: the message then says what to do.
Status AppendWithJournal(std::string_view folder, const std::vector<PlannedAppend>& appends,
                         const std::function<void()>& append);

// At start: acts on a journal left in `folder` and removes it, along with temporaries
// of a journal write that was killed. Answers the notice to show (code page): what was
// cut back, what was left alone and why; empty when there was no journal. A journal
// whose process still runs (another copy of the program, writing now) is left alone.
CodePageText RecoverAppendJournal(std::string_view folder);

}  // namespace itemsmith
