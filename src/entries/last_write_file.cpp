/*
 * Saves, loads and removes the record of a pair's last write as a small text file in a state
 * folder, so that an undo can be offered later. The file is named after the pair's two paths,
 * resolved as the file system names them now. LastWriteText and ParseLastWrite share one strict
 * line format: a header, a batch flag, up to one block per side with its fields in a fixed order,
 * and a closing "done". A record saved under an older name is found by comparing its files' device
 * and inode with the pair's files, then read in place of the current name or removed.
 */
#include "entries/last_write_file.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "entries/append_journal.h"
#include "fileutil/file_helpers.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"

namespace itemsmith {
namespace {

// ParseLastWrite refuses any text that does not begin with exactly this line and its newline.
constexpr std::string_view kHeader = "itemsmith last write 1";
constexpr std::string_view kPrefix = "lastwrite-";

// Two lowercase digits per byte, high half first: the byte 0x3A becomes "3a". This keeps paths,
// entry bytes and trailers on one line whatever they hold.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// An odd length is refused. An empty text gives empty bytes, so an empty trailer written as
// "trailer " reads back empty.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out(hex.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
    // Both characters of each pair must be consumed: "3g" parses the 3, stops at g, and is
    // refused.
    if (error != std::errc() || end != hex.data() + 2 * i + 2) return std::nullopt;
    out[i] = static_cast<char>(value);
  }
  return out;
}

// The fields go out in the order ParseRecord reads them back. A change to one side must be matched
// in the other, or every saved record reads as damaged.
void AddRecord(std::string& text, std::string_view side, const AppendRecord& r) {
  text += "file " + std::string(side) + "\n";
  text += "path " + Hex(r.path) + "\n";
  for (const auto& [key, value] :
       {std::pair{"device", r.device}, std::pair{"inode", r.inode}, std::pair{"start", r.start},
        std::pair{"end", r.end}, std::pair{"hash", r.hash}, std::pair{"at", r.insertAt}}) {
    text += std::string(key) + " " + std::to_string(value) + "\n";
  }
  text += std::string("kept ") + (r.bytesKept ? "1" : "0") + "\n";
  text += "bytes " + Hex(r.bytes) + "\n";
  text += std::string("inside ") + (r.inside ? "1" : "0") + "\n";
  text += "trailer " + Hex(r.trailer) + "\n";
}

// One "key value" line; false at the end of the text or on a line of another key.
bool Field(std::string_view& text, std::string_view key, std::string_view& value) {
  // A line counts only when a newline ends it. On failure nothing is consumed, which lets the
  // caller's loop stop at the "done" line and still check it.
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  const std::string_view line = text.substr(0, end);
  // The key must be followed by one space. A line "pathX" does not match "path", and a value may
  // be empty.
  if (!line.starts_with(key) || line.size() < key.size() + 1 || line[key.size()] != ' ') {
    return false;
  }
  value = line.substr(key.size() + 1);
  text.remove_prefix(end + 1);
  return true;
}

bool Number(std::string_view& text, std::string_view key, std::uint64_t& out) {
  std::string_view value;
  if (!Field(text, key, value)) return false;
  // The whole value must be decimal digits. An empty value or "12a" is refused, and so is a number
  // above the 64-bit range.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
  return error == std::errc() && end == value.data() + value.size();
}

bool Bytes(std::string_view& text, std::string_view key, std::string& out) {
  std::string_view value;
  if (!Field(text, key, value)) return false;
  std::optional<std::string> bytes = FromHex(value);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

bool Flag(std::string_view& text, std::string_view key, bool& out) {
  std::string_view value;
  // Only "0" or "1" is accepted, matching what AddRecord writes.
  if (!Field(text, key, value) || (value != "0" && value != "1")) return false;
  out = value == "1";
  return true;
}

// The fields are read in AddRecord's order. A record whose end lies before its start is refused,
// so end minus start never goes negative.
bool ParseRecord(std::string_view& text, AppendRecord& r) {
  std::string path;
  if (!Bytes(text, "path", path)) return false;
  r.path = NativePathFromRecord(path);
  return Number(text, "device", r.device) && Number(text, "inode", r.inode) &&
         Number(text, "start", r.start) && Number(text, "end", r.end) &&
         Number(text, "hash", r.hash) && Number(text, "at", r.insertAt) &&
         Flag(text, "kept", r.bytesKept) && Bytes(text, "bytes", r.bytes) &&
         Flag(text, "inside", r.inside) && Bytes(text, "trailer", r.trailer) && r.end >= r.start;
}

// Whether the file at `path` is the one `record` was written to (same device and inode).
bool SameFile(NativePathView path, const std::optional<AppendRecord>& record) {
  // A side with no record has nothing to compare, so it does not rule the file out.
  if (!record) return true;
  FileFacts info;
  return !FactsOfPath(path, info) && info.device == record->device && info.inode == record->inode;
}

// The pair's record as earlier versions named it: after the paths in the code page, so
// its name differs from LastWritePath when a path is not ASCII. Found by what it holds:
// a record in another file whose every file is the pair's file now. None when there is
// no such record.
std::optional<NativePath> EarlierLastWritePath(NativePathView folder, NativePathView clientPath,
                                               NativePathView serverPath) {
  // The current name is skipped, so a record under it is never taken for an earlier one.
  const NativePath current = LastWritePath(folder, clientPath, serverPath);
  const NativePath prefix = NativePath(folder) + "/";
  std::vector<NativePath> names;
  // An unreadable folder answers none, as if no earlier record existed.
  if (FolderEntries(prefix, names)) return std::nullopt;
  std::optional<NativePath> found;
  for (const NativePath& name : names) {
    const NativePath path = prefix + name;
    if (!name.starts_with(kPrefix) || path == current) continue;
    std::string text;
    if (ReadRegularFile(path, text).error) continue;
    const Result<LastWrite> write = ParseLastWrite(text);
    // Both sides must match, and the first match in listing order is taken.
    if (write.ok() && SameFile(clientPath, write.value.client) &&
        SameFile(serverPath, write.value.server)) {
      found = path;
      break;
    }
  }
  return found;
}

Status RemoveRecordFile(const NativePath& path) {
  // A file already gone counts as removed.
  if (const std::error_code error = RemoveFile(path); error && error.value() != ENOENT) {
    const int code = error.value();
    return Status::FromErrno(code, Utf8Text(path) + ": " + ErrorText(code));
  }
  return Status::Ok();
}

}  // namespace

NativePath LastWritePath(NativePathView folder, NativePathView clientPath,
                         NativePathView serverPath) {
  // Resolved as the file system names them now, so runs from other folders find one file.
  std::vector<NativePath> paths;
  // A path that cannot be resolved, such as a missing file, is named as given. The pair's file
  // name is then still well defined.
  for (const NativePathView path : {clientPath, serverPath}) {
    paths.push_back(CanonicalPath(NativePath(path)).value_or(NativePath(path)));
  }
  return PairFilePath(folder, kPrefix, paths);
}

std::string LastWriteText(const LastWrite& write) {
  // Client before server; ParseLastWrite accepts either order, as long as each side appears once.
  std::string text = std::string(kHeader) + "\n";
  text += std::string("batch ") + (write.batch ? "1" : "0") + "\n";
  if (write.client) AddRecord(text, "client", *write.client);
  if (write.server) AddRecord(text, "server", *write.server);
  text += "done\n";
  return text;
}

Result<LastWrite> ParseLastWrite(std::string_view text) {
  const auto refuse = [] {
    return Status::Fail(ToolError::kInvalidInput, Utf8Text("上次写入的记录已损坏"));
  };
  if (!text.starts_with(std::string(kHeader) + "\n")) return refuse();
  text.remove_prefix(kHeader.size() + 1);
  LastWrite write;
  if (!Flag(text, "batch", write.batch)) return refuse();
  std::string_view side;
  // Blocks are read until a line is not a "file" line. A repeated side or an unknown side name
  // refuses the whole record.
  while (Field(text, "file", side)) {
    AppendRecord record;
    if (!ParseRecord(text, record)) return refuse();
    if (side == "client" && !write.client) {
      write.client = std::move(record);
    } else if (side == "server" && !write.server) {
      write.server = std::move(record);
    } else {
      return refuse();
    }
  }
  // Nothing may follow "done", and a record with neither side is refused.
  if (text != "done\n" || (!write.client && !write.server)) return refuse();
  return write;
}

Status SaveLastWrite(NativePathView folder, NativePathView clientPath, NativePathView serverPath,
                     const LastWrite& write) {
  const NativePath path = LastWritePath(folder, clientPath, serverPath);
  // Looked for before the new record exists; left behind, it would come back after the
  // new one is undone and offer an older write.
  const std::optional<NativePath> earlier = EarlierLastWritePath(folder, clientPath, serverPath);
  // The folder is created before the write, since a missing folder would make the replace fail.
  std::error_code error = EnsureJournalFolder(NativePath(folder));
  if (!error) error = ReplaceFileWhole(path, LastWriteText(write));
  if (error) {
    return Status(error, Utf8Text(path) + Utf8Text(": 无法记下这次写入，以后无法撤销它：") +
                             ErrorText(error.value()));
  }
  // The new record is saved either way; one left behind is found only once it is gone.
  if (earlier) (void)RemoveRecordFile(*earlier);
  return Status::Ok();
}

Result<LastWrite> LoadLastWrite(NativePathView folder, NativePathView clientPath,
                                NativePathView serverPath) {
  NativePath path = LastWritePath(folder, clientPath, serverPath);
  std::string text;
  RegularFile file = ReadRegularFile(path, text);
  // The earlier name is tried only when the current one does not exist. Other read errors are
  // reported against the current path.
  if (file.error.value() == ENOENT) {
    if (std::optional<NativePath> earlier = EarlierLastWritePath(folder, clientPath, serverPath)) {
      path = std::move(*earlier);
      file = ReadRegularFile(path, text);
    }
  }
  // This still holds after the fallback when no earlier record was found, or when it vanished
  // before it could be read.
  if (file.error.value() == ENOENT) {
    return Status::Fail(ToolError::kNotFound,
                        Utf8Text("这两个文件没有可以撤销的写入（或已撤销过）"));
  }
  if (file.error) {
    return Status(file.error, Utf8Text(path) + ": " + ErrorText(file.error.value()));
  }
  return ParseLastWrite(text);
}

Status ForgetLastWrite(NativePathView folder, NativePathView clientPath,
                       NativePathView serverPath) {
  // The earlier record goes first. If it cannot be removed, the current one is kept, and an error
  // is answered.
  if (std::optional<NativePath> earlier = EarlierLastWritePath(folder, clientPath, serverPath)) {
    if (Status removed = RemoveRecordFile(*earlier); !removed.ok()) return removed;
  }
  return RemoveRecordFile(LastWritePath(folder, clientPath, serverPath));
}

}  // namespace itemsmith
