#include "entries/append_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "fileutil/file_helpers.h"
#include "platform/code_page.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

constexpr std::string_view kFirstLine = "itemsmith batch journal 1\n";
constexpr std::string_view kLastLine = "end\n";

CodePageText Said(std::string_view utf8) { return Utf8ToCodePage(utf8); }

bool TakeNumber(std::string_view& text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// Puts one recorded file back as it was before the batch, when it may; answers what
// happened, as one line of the notice.
CodePageText RecoverFile(const JournalFile& file) {
  const CodePageText where = file.path + ": ";
  const UniqueFd fd =
      OpenFile(CodePageToUtf8(file.path), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.valid()) {
    const int code = errno;
    return where + Said("无法打开，未改动：") + ErrorText(code);
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) {
    const int code = errno;
    return where + Said("无法读取文件信息，未改动：") + ErrorText(code);
  }
  if (!S_ISREG(info.st_mode)) return where + Said("不是普通文件，未改动");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::string sizes = std::to_string(size) + Said(" 字节，写入前 ") +
                            std::to_string(file.sizeBefore) + Said(" 字节，本次最多 ") +
                            std::to_string(file.byteCount) + Said(" 字节");
  if (size == file.sizeBefore) return where + Said("没有写入任何内容，保持原样");
  if (size < file.sizeBefore || size - file.sizeBefore > file.byteCount) {
    return where + Said("大小已不在中断的写入范围内（现在 ") + sizes +
           Said("），可能已被其他程序改动，未改动；请检查文件末尾");
  }
  if (const std::error_code error = TruncateFile(fd.get(), static_cast<off_t>(file.sizeBefore))) {
    return where + Said("截断失败，未改动：") + ErrorText(error.value());
  }
  return where + Said("已去掉中断的写入留下的 ") + std::to_string(size - file.sizeBefore) +
         Said(" 字节，恢复为写入前的 ") + std::to_string(file.sizeBefore) + Said(" 字节");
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
  return Status(
      removed.code(),
      removed.message() + Said("。请在下次启动前删除它，否则刚写入的内容会被当作中断而撤回"));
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
                          file.path + Said(": 路径含有换行，无法记入批量日志"));
    }
    text += std::to_string(file.sizeBefore) + " " + std::to_string(file.byteCount) + " " +
            file.path + "\n";
  }
  text += kLastLine;
  return text;
}

Result<Journal> ParseJournal(std::string_view text) {
  const Status broken = Status::Fail(ToolError::kInvalidInput, Said("批量日志不完整或格式不对"));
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
    return Status(error,
                  path + Said(": 无法写入批量日志，未写入任何内容：") + ErrorText(error.value()));
  }
  return Status::Ok();
}

Status RemoveAppendJournal(std::string_view folder) {
  const CodePageText path = AppendJournalPath(folder);
  if (::unlink(CodePageToUtf8(path).c_str()) != 0 && errno != ENOENT) {
    const int code = errno;
    return Status::FromErrno(code, path + Said(": 无法删除批量日志：") + ErrorText(code));
  }
  return Status::Ok();
}

CodePageText RecoverAppendJournal(std::string_view folder) {
  const CodePageText path = AppendJournalPath(folder);
  const Utf8Text native = CodePageToUtf8(path);
  RemoveStrayTemporaries(native);
  const UniqueFd fd = OpenFile(native, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.valid()) {
    const int code = errno;
    // No folder, or a file in its place: no journal can be there either.
    if (code == ENOENT || code == ENOTDIR) return {};
    return path + Said(": 无法读取批量日志：") + ErrorText(code);
  }
  std::string text;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return path + Said(": 批量日志不是普通文件，未处理；请移走它");
  }
  if (const std::error_code error = ReadAll(fd.get(), text)) {
    return path + Said(": 无法读取批量日志：") + ErrorText(error.value());
  }
  // Line by line, appended piece by piece: "\n" + text trips a false -Wrestrict in GCC 12.
  CodePageText notice = Said("上次的写入没有完成（程序被中断）：");
  const auto addLine = [&notice](const CodePageText& line) {
    notice += '\n';
    notice += line;
  };
  Result<Journal> journal = ParseJournal(text);
  if (journal.ok() && journal.value.pid != CurrentProcessId() && IsRunningCopy(journal.value.pid)) {
    // Another copy of the program is writing right now: its journal is not ours to act on.
    return path + Said(": 另一个正在运行的程序（进程 ") + std::to_string(journal.value.pid) +
           Said("）正在写入，未处理");
  }
  if (!journal.ok()) {
    addLine(path + ": " + journal.status.message() + Said("，目标文件未改动；请检查文件末尾"));
  } else {
    for (const JournalFile& file : journal.value.files) addLine(RecoverFile(file));
  }
  // Acted on once: left in place it would cut the files again at every start.
  if (Status removed = RemoveAppendJournal(folder); !removed.ok()) addLine(removed.message());
  return notice;
}

}  // namespace itemsmith
