#include "entries/append_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "entries/not_written.h"
#include "fileutil/file_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

constexpr std::string_view kFirstLine = "itemsmith batch journal 1\n";
constexpr std::string_view kLastLine = "end\n";

bool TakeNumber(std::string_view& text, std::uint64_t& value) {
  const std::optional<std::uint64_t> taken = TakeDecimal(text);
  if (taken) value = *taken;
  return taken.has_value();
}

// One recorded file as the start finds it.
enum class FileState {
  kUnknown,    // cannot be opened or looked at, or not a regular file
  kUntouched,  // its size before: nothing of the append arrived
  kPartial,    // more than before, less than the whole append
  kWhole,      // its size before plus the whole append
  kOutside,    // neither: another program changed it since
};

struct FoundFile {
  const JournalFile* file = nullptr;
  UniqueFd fd;
  FileState state = FileState::kUnknown;
  std::uint64_t size = 0;
  CodePageText line;  // what happened, as one line of the notice
};

FoundFile LookAt(const JournalFile& file) {
  FoundFile found;
  found.file = &file;
  const CodePageText where = file.path + ": ";
  found.fd = OpenFile(CodePageToUtf8(file.path), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!found.fd.valid()) {
    const int code = errno;
    found.line = where + Utf8ToCodePage("无法打开，未改动：") + ErrorText(code);
    return found;
  }
  struct stat info;
  if (::fstat(found.fd.get(), &info) != 0) {
    const int code = errno;
    found.line = where + Utf8ToCodePage("无法读取文件信息，未改动：") + ErrorText(code);
    return found;
  }
  if (!S_ISREG(info.st_mode)) {
    found.line = where + Utf8ToCodePage("不是普通文件，未改动");
    return found;
  }
  found.size = static_cast<std::uint64_t>(info.st_size);
  if (found.size == file.sizeBefore + file.byteCount) {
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

CodePageText Sizes(const FoundFile& found) {
  return std::to_string(found.size) + Utf8ToCodePage(" 字节，写入前 ") +
         std::to_string(found.file->sizeBefore) + Utf8ToCodePage(" 字节，本次 ") +
         std::to_string(found.file->byteCount) + Utf8ToCodePage(" 字节");
}

// Cuts one file back to its size before the append; answers the notice's line.
CodePageText CutBack(const FoundFile& found) {
  const JournalFile& file = *found.file;
  const CodePageText where = file.path + ": ";
  if (const std::error_code error =
          TruncateFile(found.fd.get(), static_cast<off_t>(file.sizeBefore))) {
    return where + Utf8ToCodePage("截断失败，未改动：") + ErrorText(error.value());
  }
  return where + Utf8ToCodePage("已去掉中断的写入留下的 ") +
         std::to_string(found.size - file.sizeBefore) + Utf8ToCodePage(" 字节，恢复为写入前的 ") +
         std::to_string(file.sizeBefore) + Utf8ToCodePage(" 字节");
}

// Puts the recorded files back as they were before the write, where they may be.
// A partial append is always cut back: part of an entry is never wanted. A file that
// holds its whole append is cut back only when another file of the same write shows
// that the write stopped before its end (that file untouched or partial); when every
// file holds its whole append, the write was complete and only its journal was left
// behind (the process was killed just before removing it, or removing it failed), so
// nothing is cut. A file changed by another program since is never cut; when one is,
// the others' whole appends are kept too, since nothing shows whether the write ended.
std::vector<CodePageText> RecoverFiles(const std::vector<JournalFile>& files, bool& complete) {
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
  std::vector<CodePageText> lines;
  for (const FoundFile& file : found) {
    const CodePageText where = file.file->path + ": ";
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
          lines.push_back(where + Utf8ToCodePage("这次写入已完整（") + Sizes(file) +
                          Utf8ToCodePage("），保持原样"));
        }
        break;
      case FileState::kOutside:
        lines.push_back(where + Utf8ToCodePage("大小已不在中断的写入范围内（现在 ") + Sizes(file) +
                        Utf8ToCodePage("），可能已被其他程序改动，未改动；请检查文件末尾"));
        break;
    }
  }
  return lines;
}

}  // namespace

std::vector<JournalFile> JournalFor(const std::vector<PlannedAppend>& appends) {
  std::vector<JournalFile> files;
  for (const PlannedAppend& append : appends) {
    struct stat info;
    if (append.path.empty() || ::stat(CodePageToUtf8(append.path).c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    files.push_back({append.path, static_cast<std::uint64_t>(info.st_size), append.byteCount});
  }
  return files;
}

Status AppendWithJournal(std::string_view folder, const std::vector<PlannedAppend>& appends,
                         const std::function<void()>& append) {
  const std::vector<JournalFile> files = JournalFor(appends);
  if (files.empty()) {
    append();
    return Status::Ok();
  }
  if (!WriteAppendJournal(folder, files).ok()) {
    append();
    return Status::Ok();
  }
  append();
  Status removed = RemoveAppendJournal(folder);
  if (removed.ok()) return removed;
  return Status(removed.code(), removed.message() + Utf8ToCodePage(kJournalLeftBehindUtf8));
}

CodePageText AppendJournalPath(std::string_view folder) {
  return std::string(folder) + "/" + std::string(kAppendJournalName);
}

Result<std::string> JournalText(const Journal& journal) {
  std::string text(kFirstLine);
  text += "pid " + std::to_string(journal.pid) + "\n";
  for (const JournalFile& file : journal.files) {
    if (file.path.empty() || file.path.find_first_of("\r\n") != std::string::npos) {
      return Status::Fail(ToolError::kInvalidInput,
                          file.path + Utf8ToCodePage(": 路径含有换行，无法记入批量日志"));
    }
    text += std::to_string(file.sizeBefore) + " " + std::to_string(file.byteCount) + " " +
            file.path + "\n";
  }
  text += kLastLine;
  return text;
}

Result<Journal> ParseJournal(std::string_view text) {
  const Status broken =
      Status::Fail(ToolError::kInvalidInput, Utf8ToCodePage("批量日志不完整或格式不对"));
  if (text.substr(0, kFirstLine.size()) != kFirstLine) return broken;
  text.remove_prefix(kFirstLine.size());
  Journal journal;
  std::uint64_t pid = 0;
  if (text.substr(0, 4) != "pid ") return broken;
  text.remove_prefix(4);
  if (!TakeNumber(text, pid) || pid > 0x7fffffffu || text.substr(0, 1) != "\n") return broken;
  text.remove_prefix(1);
  journal.pid = static_cast<long>(pid);
  std::vector<JournalFile>& files = journal.files;
  while (text != kLastLine) {
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return broken;
    std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd + 1);
    JournalFile file;
    if (!TakeNumber(line, file.sizeBefore) || line.substr(0, 1) != " ") return broken;
    line.remove_prefix(1);
    if (!TakeNumber(line, file.byteCount) || line.substr(0, 1) != " ") return broken;
    line.remove_prefix(1);
    if (line.empty()) return broken;
    file.path = std::string(line);
    files.push_back(std::move(file));
  }
  return journal;
}

Status WriteAppendJournal(std::string_view folder, const std::vector<JournalFile>& files) {
  const CodePageText path = AppendJournalPath(folder);
  Result<std::string> text = JournalText({CurrentProcessId(), files});
  if (!text.ok()) return text.status;
  if (const std::error_code error = ReplaceFileWhole(CodePageToUtf8(path), text.value)) {
    return Status(error, path + NotWrittenText(NotWritten::kJournal) + ErrorText(error.value()));
  }
  return Status::Ok();
}

Status RemoveAppendJournal(std::string_view folder) {
  const CodePageText path = AppendJournalPath(folder);
  if (::unlink(CodePageToUtf8(path).c_str()) != 0 && errno != ENOENT) {
    const int code = errno;
    return Status::FromErrno(code, path + Utf8ToCodePage(": 无法删除批量日志：") + ErrorText(code));
  }
  return Status::Ok();
}

CodePageText RecoverAppendJournal(std::string_view folder) {
  const CodePageText path = AppendJournalPath(folder);
  const Utf8Text native = CodePageToUtf8(path);
  RemoveStrayTemporaries(native);
  std::string text;
  const RegularFile file = ReadRegularFile(native, text);
  const int code = file.error.value();
  // No folder, or a file in its place: no journal can be there either.
  if (file.failedAt == FileStep::kOpen && (code == ENOENT || code == ENOTDIR)) return {};
  if (file.failedAt == FileStep::kStat || file.failedAt == FileStep::kNotRegular) {
    return path + Utf8ToCodePage(": 批量日志不是普通文件，未处理；请移走它");
  }
  if (file.error) return path + Utf8ToCodePage(": 无法读取批量日志：") + ErrorText(code);
  // Line by line, appended piece by piece: "\n" + text trips a false -Wrestrict in GCC 12.
  CodePageText notice;
  const auto addLine = [&notice](const CodePageText& line) {
    notice += '\n';
    notice += line;
  };
  Result<Journal> journal = ParseJournal(text);
  if (journal.ok() && journal.value.pid != CurrentProcessId() && IsRunningCopy(journal.value.pid)) {
    // Another copy of the program is writing right now: its journal is not ours to act on.
    return path + Utf8ToCodePage(": 另一个正在运行的程序（进程 ") +
           std::to_string(journal.value.pid) + Utf8ToCodePage("）正在写入，未处理");
  }
  bool complete = false;
  if (!journal.ok()) {
    addLine(path + ": " + journal.status.message() +
            Utf8ToCodePage("，目标文件未改动；请检查文件末尾"));
  } else {
    for (const CodePageText& line : RecoverFiles(journal.value.files, complete)) addLine(line);
  }
  notice.insert(0, complete ? Utf8ToCodePage("上次的写入已经完成，只是它的日志没有删除：")
                            : Utf8ToCodePage("上次的写入没有完成（程序被中断）："));
  // Acted on once: left in place it would cut the files again at every start.
  if (Status removed = RemoveAppendJournal(folder); !removed.ok()) addLine(removed.message());
  return notice;
}

}  // namespace itemsmith
