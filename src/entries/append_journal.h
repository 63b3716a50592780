#pragma once

// The journal of an append. A batch writes many megabytes to two files, and a process
// killed on the way would leave part of an entry at a file's end. So before writing,
// each press and batch records each file (its canonical absolute path, device and inode),
// its size before and the bytes it will add in a small journal, written whole; it
// removes the journal once both appends are done. The journals live in the user's state
// folder, one per target pair (named after the pair's paths), so runs on other pairs
// never share or remove one. A journal found at the next start means the write was cut
// short, or that its journal could not be removed: a file that holds part of its append
// is cut back to its size before; one that holds the whole of it is cut back only when
// another file of the journal shows the write stopped early, so a complete write is
// never taken back by a journal left behind. A file whose size lies outside
// [size, size + count], or that is no longer the recorded file (another device or
// inode), was changed by another program and is never cut. An undo (entries/last_write.h)
// journals the write it takes back the same way, so that it ends in both files or in
// neither. Recovery lives in entries/journal_recovery.h.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// Where journals were kept before they moved to the state folder: one, next to
// "qv_configure.ini". Still recovered at start, so that an upgrade loses nothing.
inline constexpr std::string_view kOldAppendJournalName = "qv_batch.journal";
// A journal's name in the state folder: this, then 16 hexadecimal digits.
inline constexpr std::string_view kAppendJournalPrefix = "journal-";

struct JournalFile {
  // Canonical and absolute (in journals of the old place: as typed). Journals of earlier
  // versions hold it in the code page; ParseJournal converts those.
  NativePath path;
  std::uint64_t sizeBefore = 0;
  std::uint64_t byteCount = 0;
  // The file's identity when it was recorded; journals of the old place have none.
  bool identified = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // An insertion rather than an append: the file is cut at `insertAt`, `byteCount`
  // bytes go in there, and `trailer` (the bytes it held from `insertAt` to its end
  // before) follows them. Recovery puts the trailer back at `insertAt`.
  bool inside = false;
  std::uint64_t insertAt = 0;
  std::string trailer{};
};

// An append about to be made: at most `byteCount` bytes to the file at `path`.
struct PlannedAppend {
  NativePath path;
  std::uint64_t byteCount = 0;
  bool inside = false;  // an insertion at `insertAt` before `trailer` (see JournalFile)
  std::uint64_t insertAt = 0;
  std::string trailer{};
};

// The journal's record of `appends`: each file's canonical path (resolved once, here,
// so a later run in another folder finds the same file), its device, inode and size as
// they are now. A file that cannot be resolved or looked at is left out: its append
// fails on its own and writes nothing.
std::vector<JournalFile> JournalFor(const std::vector<PlannedAppend>& appends);

// Added to the message of a journal that could not be removed after its write (UTF-8).
inline constexpr std::string_view kJournalLeftBehindUtf8 =
    "。写入已完整的文件在下次启动时保持原样，不会被撤回；仍请删除这个日志";

// The journal of the files `files` in `folder` (no trailing "/"):
// kAppendJournalPrefix and a 64-bit hash of their paths in 16 hexadecimal digits. Two
// writes to the same pair find the same journal; writes to other pairs, another.
NativePath AppendJournalPath(NativePathView folder, const std::vector<JournalFile>& files);

// The file in `folder` for the target files `paths` (in order): `prefix` and
// a 64-bit hash of the paths in 16 hexadecimal digits. Journals and the command line's
// last-write records are named so, one per target pair.
NativePath PairFilePath(NativePathView folder, std::string_view prefix,
                        const std::vector<NativePath>& paths);

// The state folder `folder`, made when missing: private to the user, as the XDG
// rules ask. Fails when something else stands in its place.
std::error_code EnsureJournalFolder(const NativePath& folder);

// `path` resolved to its canonical absolute form; none when it cannot be resolved.
std::optional<NativePath> CanonicalPath(const NativePath& path);

// Whether `fileName` is a journal's name as AppendJournalPath gives it.
bool IsAppendJournalName(std::string_view fileName);

// What a journal holds: the files, and the process that wrote it, so that another
// running copy of the program is never taken for a crashed one.
struct Journal {
  long pid = 0;
  std::vector<JournalFile> files;
};

// The journal's text and back; a text that is not a whole journal fails to parse. A
// path holding a line break, or a file without its identity, cannot be recorded and is
// refused. The text of the old place (version 1, no identities) still parses. A journal
// with an insertion is version 3: an "inside <offset> <length>" line, the trailer's
// bytes and a line break come before that file's line.
Result<std::string> JournalText(const Journal& journal);
Result<Journal> ParseJournal(std::string_view text);

// Writes the journal of `files` in `folder` as a whole (temporary file, flush, rename),
// creating the folder (mode 0700) and its parents when missing. A failure names the
// journal and the reason; the batch must then not be written.
Status WriteAppendJournal(NativePathView folder, const std::vector<JournalFile>& files);

// Removes the journal of `files` in `folder`; ok when there is none.
Status RemoveAppendJournal(NativePathView folder, const std::vector<JournalFile>& files);

// Removes the journal file at `path`; ok when there is none.
Status RemoveJournalFile(const NativePath& path);

// Runs `append`, which makes the `appends`, inside a journal in `folder` (the state
// folder). A single write() is not safe from SIGKILL either: the kernel stops a write
// at a page boundary when the process is killed, leaving part of an entry. When the journal cannot
// be written, `append` runs without it, as it always did. Fails only when the journal cannot be
// removed afterwards: the message then says what to do.
Status AppendWithJournal(NativePathView folder, const std::vector<PlannedAppend>& appends,
                         const std::function<void()>& append);

}  // namespace itemsmith
