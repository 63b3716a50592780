#include "entries/journal_recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "entries/append_journal.h"
#include "entries/not_written.h"
#include "entries/tracked_append.h"
#include "fileutil/file_helpers.h"
#include "fileutil/target_locks.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

// One recorded file as the start finds it.
enum class FileState {
  kUnknown,    // cannot be opened or looked at, or not a regular file
  kUntouched,  // its size before: nothing of the append arrived
  kPartial,    // more than before, less than the whole append
  kWhole,      // its size before plus the whole append
  kOutside,    // neither: another program changed it since
  kReplaced,   // another file now stands at the recorded path
};

struct FoundFile {
  const JournalFile* file = nullptr;
  UniqueFd fd;
  FileState state = FileState::kUnknown;
  std::uint64_t size = 0;
  Utf8Text line;  // what happened, as one line of the notice
};

// Whether the open file holds `bytes` at `offset`.
bool HoldsAt(int fd, std::uint64_t offset, std::string_view bytes) {
  std::string read;
  return !ReadAt(fd, offset, bytes.size(), read) && read == bytes;
}

// An insertion's file: its old bytes whole (the trailer at the insertion point, its old
// size), the new ones whole (its new size, the trailer at the end), or anything between
// the two that the cut and the appends leave (from the insertion point on).
FileState InsideState(int fd, const JournalFile& file, std::uint64_t size) {
  const std::uint64_t after = file.sizeBefore + file.byteCount;
  if (size == file.sizeBefore && HoldsAt(fd, file.insertAt, file.trailer)) {
    return FileState::kUntouched;
  }
  if (size == after && size >= file.trailer.size() &&
      HoldsAt(fd, size - file.trailer.size(), file.trailer)) {
    return FileState::kWhole;
  }
  if (size >= file.insertAt && size < after) return FileState::kPartial;
  return FileState::kOutside;
}

FoundFile LookAt(const JournalFile& file) {
  FoundFile found;
  found.file = &file;
  const Utf8Text where = Utf8Text(file.path) + ": ";
  found.fd = OpenFile(file.path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!found.fd.valid()) {
    const int code = errno;
    found.line = where + Utf8Text("无法打开，未改动：") + ErrorText(code);
    return found;
  }
  FileFacts info;
  if (const std::error_code error = FactsOfOpenFile(found.fd.get(), info)) {
    found.line = where + Utf8Text("无法读取文件信息，未改动：") + ErrorText(error.value());
    return found;
  }
  if (!info.regular) {
    found.line = where + Utf8Text("不是普通文件，未改动");
    return found;
  }
  if (file.identified && (info.device != file.device || info.inode != file.inode)) {
    found.state = FileState::kReplaced;
    return found;
  }
  found.size = info.size;
  if (file.inside) {
    found.state = InsideState(found.fd.get(), file, found.size);
  } else if (found.size == file.sizeBefore + file.byteCount) {
    found.state = FileState::kWhole;  // an append of 0 bytes is whole, never untouched
  } else if (found.size == file.sizeBefore) {
    found.state = FileState::kUntouched;
  } else if (found.size > file.sizeBefore && found.size - file.sizeBefore < file.byteCount) {
    found.state = FileState::kPartial;
  } else {
    found.state = FileState::kOutside;
  }
  return found;
}

constexpr std::string_view kReplacedUtf8 =
    "已不是中断的写入所写的那个文件（设备号或 i "
    "节点号与日志记下的不同：它在写入之后被替换或移走了），"
    "未改动；如果原来的文件被移到了别处，请检查那个文件的末尾是否有不完整的条目";

Utf8Text Sizes(const FoundFile& found) {
  return std::to_string(found.size) + Utf8Text(" 字节，写入前 ") +
         std::to_string(found.file->sizeBefore) + Utf8Text(" 字节，本次 ") +
         std::to_string(found.file->byteCount) + Utf8Text(" 字节");
}

// Cuts one file back to its size before the append; answers the notice's line.
Utf8Text CutBack(const FoundFile& found) {
  const JournalFile& file = *found.file;
  const Utf8Text where = Utf8Text(file.path) + ": ";
  if (file.inside) {
    if (const std::error_code error = RestoreTrailer(found.fd.get(), file.insertAt, file.trailer)) {
      return where + Utf8Text("恢复插入位置之后的内容失败：") + ErrorText(error.value());
    }
    return where + Utf8Text("已去掉中断的插入（第 ") + std::to_string(file.insertAt) +
           Utf8Text(" 字节处），恢复为写入前的 ") + std::to_string(file.sizeBefore) +
           Utf8Text(" 字节");
  }
  if (const std::error_code error =
          TruncateFile(found.fd.get(), static_cast<off_t>(file.sizeBefore))) {
    return where + Utf8Text("截断失败，未改动：") + ErrorText(error.value());
  }
  return where + Utf8Text("已去掉中断的写入留下的 ") +
         std::to_string(found.size - file.sizeBefore) + Utf8Text(" 字节，恢复为写入前的 ") +
         std::to_string(file.sizeBefore) + Utf8Text(" 字节");
}

// Puts the recorded files back as they were before the write, where they may be.
// A partial append is always cut back: part of an entry is never wanted. A file that
// holds its whole append is cut back only when another file of the same write shows
// that the write stopped before its end (that file untouched or partial); when every
// file holds its whole append, the write was complete and only its journal was left
// behind (the process was killed just before removing it, or removing it failed), so
// nothing is cut. A file changed or replaced by another program since is never cut; when one is,
// the others' whole appends are kept too, since nothing shows whether the write ended.
std::vector<Utf8Text> RecoverFiles(const std::vector<JournalFile>& files, bool& complete) {
  std::vector<FoundFile> found;
  found.reserve(files.size());
  bool stopped = false;
  complete = !files.empty();
  for (const JournalFile& file : files) {
    found.push_back(LookAt(file));
    const FileState state = found.back().state;
    if (state == FileState::kPartial || state == FileState::kUntouched) stopped = true;
    if (state != FileState::kWhole) complete = false;
  }
  std::vector<Utf8Text> lines;
  for (const FoundFile& file : found) {
    const Utf8Text where = Utf8Text(file.file->path) + ": ";
    switch (file.state) {
      case FileState::kUnknown:
        lines.push_back(file.line);
        break;
      case FileState::kUntouched:
        lines.push_back(where + NotWrittenText(NotWritten::kFileLeftAsItWas));
        break;
      case FileState::kPartial:
        lines.push_back(CutBack(file));
        break;
      case FileState::kWhole:
        if (stopped && file.file->byteCount > 0) {
          lines.push_back(CutBack(file));
        } else {
          lines.push_back(where + Utf8Text("这次写入已完整（") + Sizes(file) +
                          Utf8Text("），保持原样"));
        }
        break;
      case FileState::kOutside:
        lines.push_back(where + Utf8Text("大小已不在中断的写入范围内（现在 ") + Sizes(file) +
                        Utf8Text("），可能已被其他程序改动，未改动；请检查文件末尾"));
        break;
      case FileState::kReplaced:
        lines.push_back(where + Utf8Text(kReplacedUtf8));
        break;
    }
  }
  return lines;
}

// Puts the files of `journal` back (or says why not) and removes the journal at `path`.
Utf8Text ActOnJournal(const NativePath& path, const Result<Journal>& journal) {
  // Line by line, appended piece by piece: "\n" + text trips a false -Wrestrict in GCC 12.
  Utf8Text notice;
  const auto addLine = [&notice](const Utf8Text& line) {
    notice += '\n';
    notice += line;
  };
  bool complete = false;
  if (!journal.ok()) {
    addLine(Utf8Text(path) + ": " + journal.status.message() +
            Utf8Text("，目标文件未改动；请检查文件末尾"));
  } else {
    for (const Utf8Text& line : RecoverFiles(journal.value.files, complete)) addLine(line);
  }
  notice.insert(0, complete ? Utf8Text("上次的写入已经完成，只是它的日志没有删除：")
                            : Utf8Text("上次的写入没有完成（程序被中断）："));
  // Acted on once: left in place it would cut the files again at every start.
  if (Status removed = RemoveJournalFile(path); !removed.ok()) addLine(removed.message());
  return notice;
}

// Reads the journal at `path` into `text`; false, with `notice` saying why (empty when
// there is no journal), when it cannot be read.
bool ReadJournal(const NativePath& path, std::string& text, Utf8Text& notice) {
  const RegularFile file = ReadRegularFile(path, text);
  const int code = file.error.value();
  // No folder, or a file in its place: no journal can be there either.
  if (file.failedAt == FileStep::kOpen && (code == ENOENT || code == ENOTDIR)) return false;
  if (file.failedAt == FileStep::kStat || file.failedAt == FileStep::kNotRegular) {
    notice = Utf8Text(path) + Utf8Text(": 批量日志不是普通文件，未处理；请移走它");
    return false;
  }
  if (file.error) notice = Utf8Text(path) + Utf8Text(": 无法读取批量日志：") + ErrorText(code);
  return !file.error;
}

// Another copy of the program writing right now: its journal is not ours to act on.
Utf8Text RunningCopyNotice(const NativePath& path, const Result<Journal>& journal) {
  if (!journal.ok() || journal.value.pid == CurrentProcessId() ||
      !IsRunningCopy(journal.value.pid)) {
    return {};
  }
  return Utf8Text(path) + Utf8Text(": 另一个正在运行的程序（进程 ") +
         std::to_string(journal.value.pid) + Utf8Text("）正在写入，未处理");
}

// Recovery never waits for a lock: the program holding it is writing these files now.
LockWait NoWait() {
  LockWait wait;
  wait.limit = std::chrono::milliseconds{0};
  return wait;
}

// Locks the journal's files as a write does, so that no write runs on them while they
// are looked at and cut back. When another program holds one of the locks, nothing is
// locked and the notice names the file it holds.
Result<TargetLocks> LockJournalFiles(const NativePath& path, const Journal& journal,
                                     Utf8Text& notice) {
  std::vector<NativePath> paths;
  for (const JournalFile& file : journal.files) paths.push_back(file.path);
  Result<TargetLocks> locks = TargetLocks::Take(paths, NoWait());
  if (locks.ok()) return locks;
  Utf8Text held;
  for (const NativePath& one : paths) {
    if (!TargetLocks::Take({one}, NoWait()).ok()) {
      held = Utf8Text(one);
      break;
    }
  }
  if (held.empty()) {  // its lock went between the two looks: name the pair
    for (const NativePath& one : paths) {
      held += (held.empty() ? "" : Utf8Text("、")) + Utf8Text(one);
    }
  }
  notice = Utf8Text(path) + Utf8Text(": 另一个程序锁住了 ") + held +
           Utf8Text("，正在写入它，这个日志未处理，文件未改动；下次启动时会再检查");
  return locks;
}

bool SamePaths(const std::vector<JournalFile>& a, const std::vector<JournalFile>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const JournalFile& x, const JournalFile& y) { return x.path == y.path; });
}

// Acts on the journal at `path` and removes it (see RecoverAppendJournals).
Utf8Text RecoverJournalAt(const NativePath& path) {
  RemoveStrayTemporaries(path);
  std::string text;
  Utf8Text notice;
  if (!ReadJournal(path, text, notice)) return notice;
  Result<Journal> journal = ParseJournal(text);
  if (Utf8Text running = RunningCopyNotice(path, journal); !running.empty()) return running;
  Result<TargetLocks> locks;
  if (journal.ok()) {
    locks = LockJournalFiles(path, journal.value, notice);
    if (!locks.ok()) return notice;
    // A write may have ended, or another been cut short, between the first read and the
    // locks: what counts is the journal as it is under them, on the files locked.
    std::string locked;
    if (!ReadJournal(path, locked, notice)) return notice;
    if (locked != text) {
      const std::vector<JournalFile> lockedFiles = std::move(journal.value.files);
      journal = ParseJournal(locked);
      if (Utf8Text running = RunningCopyNotice(path, journal); !running.empty()) return running;
      if (journal.ok() && !SamePaths(journal.value.files, lockedFiles)) {
        return Utf8Text(path) + Utf8Text(
                                    ": 批量日志在处理时被另一个程序改写了，未处理；"
                                    "下次启动时会再检查");
      }
    }
  }
  return ActOnJournal(path, journal);
}

// The journal that `fileName` belongs to: itself, or the journal a temporary of it
// would have become; empty for anything else.
std::string JournalNameOf(std::string_view fileName) {
  const std::string_view name = fileName.substr(0, kAppendJournalPrefix.size() + 16);
  if (!IsAppendJournalName(name)) return {};
  if (name.size() == fileName.size() || IsTemporaryNameOf(fileName, name)) return std::string(name);
  return {};
}

// The journals in `folder`, and those whose only trace is a temporary.
std::set<std::string> JournalNamesIn(const NativePath& folder) {
  std::set<std::string> names;
  std::vector<NativePath> entries;
  if (FolderEntries(folder, entries)) return names;
  for (const NativePath& entry : entries) {
    if (std::string name = JournalNameOf(entry); !name.empty()) names.insert(name);
  }
  return names;
}

}  // namespace

std::vector<NativePath> AppendJournalsIn(NativePathView folder) {
  const NativePath prefix = std::string(folder) + "/";
  std::vector<NativePath> journals;
  for (const std::string& name : JournalNamesIn(prefix)) {
    const NativePath path = prefix + name;
    FileFacts info;
    if (!FactsOfLink(path, info)) journals.push_back(path);
  }
  return journals;
}

Utf8Text RecoverAppendJournals(NativePathView folder) {
  const NativePath prefix = std::string(folder) + "/";
  Utf8Text notices;
  for (const std::string& name : JournalNamesIn(prefix)) {
    const Utf8Text notice = RecoverJournalAt(prefix + name);
    if (notice.empty()) continue;
    if (!notices.empty()) notices += '\n';
    notices += notice;
  }
  return notices;
}

Utf8Text RecoverOldAppendJournal(NativePathView configurationFolder) {
  return RecoverJournalAt(std::string(configurationFolder) + "/" +
                          std::string(kOldAppendJournalName));
}

}  // namespace itemsmith
