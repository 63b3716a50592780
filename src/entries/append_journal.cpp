/*
 * Records, parses and removes the journals that guard an append or insertion to a pair of target
 * files. AppendWithJournal turns the planned writes into identified files with canonical paths
 * (JournalFor), writes the journal whole under a name hashed from those paths, runs the caller's
 * append and then removes the journal, so a later run finds the same name for the same pair.
 * JournalText and ParseJournal turn a Journal into line-based text and back. Version 3 is written
 * only when some file is an insertion, and version 1's lines without identities are still
 * accepted.
 */
#include "entries/append_journal.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "entries/not_written.h"
#include "entries/tracked_append.h"
#include "fileutil/file_helpers.h"
#include "fileutil/write_steps.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "platform/running_process.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// Version 1 (no identities) is what the old place next to the configuration holds.
constexpr std::string_view kFirstLineV1 = "itemsmith batch journal 1\n";
// Version 2 adds device and inode to each file line; version 3 also allows an inside block before
// a line. ParseJournal strips the first line by kFirstLine's length, which the static_asserts keep
// valid for all three.
constexpr std::string_view kFirstLine = "itemsmith batch journal 2\n";
constexpr std::string_view kFirstLineV3 = "itemsmith batch journal 3\n";
constexpr std::string_view kInsideMark = "inside ";
constexpr std::string_view kLastLine = "end\n";
// Sixteen hexadecimal digits hold a 64-bit hash exactly; the snprintf buffer adds one byte for the
// terminating NUL.
constexpr size_t kHashDigits = 16;
static_assert(kFirstLineV1.size() == kFirstLine.size());
static_assert(kFirstLineV3.size() == kFirstLine.size());

bool TakeNumber(std::string_view& text, std::uint64_t& value) {
  const std::optional<std::uint64_t> taken = TakeDecimal(text);
  if (taken) value = *taken;
  return taken.has_value();
}

// A number and the space after it.
bool TakeField(std::string_view& line, std::uint64_t& value) {
  // A number not followed by a space fails, so a line with a missing or malformed field is
  // rejected whole.
  if (!TakeNumber(line, value) || line.substr(0, 1) != " ") return false;
  line.remove_prefix(1);
  return true;
}

// One file line: "<device> <inode> <size before> <count> <path>"; version 1 lacks the
// first two.
bool ParseFileLine(std::string_view line, bool identified, JournalFile& file) {
  file.identified = identified;
  if (identified && (!TakeField(line, file.device) || !TakeField(line, file.inode))) return false;
  if (!TakeField(line, file.sizeBefore) || !TakeField(line, file.byteCount)) return false;
  // The path is everything after the numeric fields and may hold spaces. Example: "2049 131 1000
  // 250 /srv/a.txt" gives device 2049, inode 131, size before 1000, count 250.
  if (line.empty()) return false;
  file.path = NativePathFromRecord(line);
  return true;
}

}  // namespace

std::vector<JournalFile> JournalFor(const std::vector<PlannedAppend>& appends) {
  std::vector<JournalFile> files;
  for (const PlannedAppend& append : appends) {
    // A plan without a path is skipped, as is one whose canonical path cannot be found, whose
    // facts cannot be read, or which is not a regular file.
    if (append.path.empty()) continue;
    const std::optional<NativePath> canonical = CanonicalPath(append.path);
    FileFacts info;
    if (!canonical || FactsOfPath(*canonical, info) || !info.regular) continue;
    // The identity comes from FactsOfPath, so each recorded file is identified; the size read now
    // is the size before the append.
    files.push_back({*canonical, info.size, append.byteCount, true, info.device, info.inode,
                     append.inside, append.insertAt, append.trailer});
  }
  return files;
}

Status AppendWithJournal(NativePathView folder, const std::vector<PlannedAppend>& appends,
                         const std::function<void()>& append) {
  const std::vector<JournalFile> files = JournalFor(appends);
  // With no file to record, the append still runs, without a journal.
  if (files.empty()) {
    append();
    return Status::Ok();
  }
  if (!WriteAppendJournal(folder, files).ok()) {
    append();
    return Status::Ok();
  }
  // The step marks bracket the append: the journal exists for the whole of it and is removed only
  // after append returns.
  PassWriteStep(WriteStep::kJournalWritten);
  append();
  PassWriteStep(WriteStep::kJournalRemoving);
  Status removed = RemoveAppendJournal(folder, files);
  if (removed.ok()) return removed;
  // The status keeps its code and gains the note that complete writes are kept at the next start.
  return Status(removed.code(), removed.message() + Utf8Text(kJournalLeftBehindUtf8));
}

std::optional<NativePath> CanonicalPath(const NativePath& path) {
  NativePath canonical;
  // A truthy result from RealPath is taken as failure.
  if (RealPath(path, canonical)) return std::nullopt;
  return canonical;
}

std::error_code EnsureJournalFolder(const NativePath& folder) {
  FileFacts info;
  // When something already stands at the path, a folder is accepted and anything else is refused
  // as not_a_directory.
  if (!FactsOfPath(folder, info)) {
    return info.folder ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
  }
  std::error_code error;
  const fs::path parent = FsPath(folder).parent_path();
  if (!parent.empty()) fs::create_directories(parent, error);
  if (error) return error;
  // Only the last folder is made by MakeFolder; one made meanwhile (EEXIST) is not an error.
  if (const std::error_code made = MakeFolder(folder, true); made && made.value() != EEXIST) {
    return made;
  }
  return {};
}

NativePath PairFilePath(NativePathView folder, std::string_view prefix,
                        const std::vector<NativePath>& paths) {
  // 64-bit FNV-1a: small, stable across builds and machines, and enough to keep the
  // files of different pairs apart (each names its files; recovery checks them).
  std::uint64_t hash = kContentHashStart;
  // Each path is hashed with a trailing newline, so ("ab", "c") and ("a", "bc") differ; order
  // counts, so the same paths listed the other way give another name.
  for (const NativePath& path : paths) hash = ContentHash(path + '\n', hash);
  char digits[kHashDigits + 1];
  // The zero padding gives exactly 16 lowercase digits, the form IsAppendJournalName accepts.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(folder) + "/" + std::string(prefix) + digits;
}

NativePath AppendJournalPath(NativePathView folder, const std::vector<JournalFile>& files) {
  std::vector<NativePath> paths;
  for (const JournalFile& file : files) paths.push_back(file.path);
  return PairFilePath(folder, kAppendJournalPrefix, paths);
}

bool IsAppendJournalName(std::string_view fileName) {
  // Only the prefix followed by exactly 16 lowercase hexadecimal digits is a journal's name.
  if (fileName.substr(0, kAppendJournalPrefix.size()) != kAppendJournalPrefix) return false;
  fileName.remove_prefix(kAppendJournalPrefix.size());
  return fileName.size() == kHashDigits &&
         fileName.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

namespace {

// "inside <offset> <length>\n<trailer>\n" before an insertion's file line.
void TakeInsideBlock(std::string_view& text, JournalFile& file, bool& ok) {
  ok = true;
  // Without the mark, a plain file line follows and ok stays true.
  if (text.substr(0, kInsideMark.size()) != kInsideMark) return;
  text.remove_prefix(kInsideMark.size());
  std::uint64_t length = 0;
  ok = TakeField(text, file.insertAt) && TakeNumber(text, length) && text.substr(0, 1) == "\n";
  if (!ok) return;
  text.remove_prefix(1);
  // The trailer is taken by its stated length rather than by searching for a newline, since its
  // bytes may hold line breaks; the byte after it must be a newline. Example: "inside 10
  // 3\nab\n\n" gives insertAt 10 and trailer "ab\n".
  ok = length < text.size() && text[length] == '\n';
  if (!ok) return;
  file.inside = true;
  file.trailer = std::string(text.substr(0, length));
  text.remove_prefix(length + 1);
}

}  // namespace

Result<std::string> JournalText(const Journal& journal) {
  bool inside = false;
  for (const JournalFile& file : journal.files) inside = inside || file.inside;
  std::string text(inside ? kFirstLineV3 : kFirstLine);
  text += "pid " + std::to_string(journal.pid) + "\n";
  for (const JournalFile& file : journal.files) {
    // Each file line ends at the first newline, so a path holding CR or LF could not be parsed
    // back; trailers need no such check because their length is written.
    if (file.path.empty() || file.path.find_first_of("\r\n") != std::string::npos) {
      return Status::Fail(ToolError::kInvalidInput,
                          Utf8Text(file.path) + Utf8Text(": 路径含有换行，无法记入批量日志"));
    }
    // The written format always carries device and inode, so a file without them cannot be
    // recorded.
    if (!file.identified) {
      return Status::Fail(
          ToolError::kInvalidInput,
          Utf8Text(file.path) + Utf8Text(": 没有设备号和 i 节点号，无法记入批量日志"));
    }
    if (file.inside) {
      text += std::string(kInsideMark) + std::to_string(file.insertAt) + " " +
              std::to_string(file.trailer.size()) + "\n" + file.trailer + "\n";
    }
    text += std::to_string(file.device) + " " + std::to_string(file.inode) + " " +
            std::to_string(file.sizeBefore) + " " + std::to_string(file.byteCount) + " " +
            file.path + "\n";
  }
  // The end line marks a whole journal; a text cut off before it fails to parse.
  text += kLastLine;
  return text;
}

Result<Journal> ParseJournal(std::string_view text) {
  const Status broken =
      Status::Fail(ToolError::kInvalidInput, Utf8Text("批量日志不完整或格式不对"));
  // The first line picks the format: version 3 allows inside blocks and identities, version 2
  // identities only, version 1 neither.
  const bool insideAllowed = text.substr(0, kFirstLineV3.size()) == kFirstLineV3;
  const bool identified = insideAllowed || text.substr(0, kFirstLine.size()) == kFirstLine;
  if (!identified && text.substr(0, kFirstLineV1.size()) != kFirstLineV1) return broken;
  text.remove_prefix(kFirstLine.size());  // both first lines are of one length
  Journal journal;
  std::uint64_t pid = 0;
  if (text.substr(0, 4) != "pid ") return broken;
  text.remove_prefix(4);
  // Limiting the pid to 31 bits keeps the cast to long lossless, since long holds at least 32
  // bits.
  if (!TakeNumber(text, pid) || pid > 0x7fffffffu || text.substr(0, 1) != "\n") return broken;
  text.remove_prefix(1);
  journal.pid = static_cast<long>(pid);
  // Files are read until exactly the end line remains; trailing text after it is parsed as a file
  // line and fails.
  while (text != kLastLine) {
    JournalFile file;
    if (insideAllowed) {
      bool ok = true;
      TakeInsideBlock(text, file, ok);
      if (!ok) return broken;
    }
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return broken;
    if (!ParseFileLine(text.substr(0, lineEnd), identified, file)) return broken;
    text.remove_prefix(lineEnd + 1);
    journal.files.push_back(std::move(file));
  }
  return journal;
}

Status WriteAppendJournal(NativePathView folder, const std::vector<JournalFile>& files) {
  const NativePath path = AppendJournalPath(folder, files);
  // The journal carries this process's id, so recovery can tell a running copy from a crashed one.
  Result<std::string> text = JournalText({CurrentProcessId(), files});
  if (!text.ok()) return text.status;
  std::error_code error = EnsureJournalFolder(NativePath(folder));
  if (!error) error = ReplaceFileWhole(path, text.value);
  if (error) {
    return Status(error,
                  Utf8Text(path) + NotWrittenText(NotWritten::kJournal) + ErrorText(error.value()));
  }
  return Status::Ok();
}

Status RemoveAppendJournal(NativePathView folder, const std::vector<JournalFile>& files) {
  return RemoveJournalFile(AppendJournalPath(folder, files));
}

Status RemoveJournalFile(const NativePath& path) {
  // A journal already gone counts as removed, so removing it twice succeeds.
  if (const std::error_code error = RemoveFile(path); error && error.value() != ENOENT) {
    const int code = error.value();
    return Status::FromErrno(code,
                             Utf8Text(path) + Utf8Text(": 无法删除批量日志：") + ErrorText(code));
  }
  return Status::Ok();
}

}  // namespace itemsmith
