/*
 * Pulls the few keys needed from a server item database file, one line at a time, without building
 * a YAML tree. ReadOfficialFile hands 4 MiB blocks to Feed, which cuts them at LF, keeps an
 * unended line in pending_, and passes each line, cut to 64 KiB, to Line. Line follows the
 * column-0 keys to learn whether it is in the body, the footer or elsewhere. It routes lines to
 * BodyLine with EntryKey, or to FooterLine. An entry or import is stored only by CloseEntry or
 * CloseImport: on the next item, the next section, or Finish. Finish must therefore follow the
 * last Feed.
 */
#include "validate/official_file.h"

#include <cstring>
#include <limits>
#include <optional>

#include "entries/item_format.h"
#include "platform/decimal.h"

namespace itemsmith {
namespace {

constexpr std::uint64_t kReadBlock = 4u << 20;
// What is kept of a line: keys and their values sit at its start.
constexpr size_t kLineHead = 64 * 1024;

constexpr std::string_view kFooterKey = "Footer";
constexpr std::string_view kPathKey = "Path";
constexpr std::string_view kModeKey = "Mode";

std::string_view SkipSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// What follows "<key>:" when `text` starts with that key and a blank or the end follows.
std::optional<std::string_view> KeyValue(std::string_view text, std::string_view key) {
  // The colon must follow the key at once: for key "Id", "Id: 5" gives " 5", while "Id : 5" and
  // "Idx: 5" give nothing, and "Id" alone is too short.
  if (text.size() <= key.size() || text.compare(0, key.size(), key) != 0 ||
      text[key.size()] != ':') {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(key.size() + 1);
  if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  return rest;
}

bool IsListItem(std::string_view rest) {
  return rest.front() == '-' && (rest.size() == 1 || rest[1] == ' ');
}

// A plain or quoted scalar as YAML reads it; a comment after it is dropped.
std::string ScalarValue(std::string_view text) {
  text = TrimEnd(SkipSpaces(text));
  if (text.empty()) return {};
  const char quote = text.front();
  // Quoted values: 'it''s' gives it's, and "a\"b" gives a"b; anything after the closing quote, a
  // comment included, is ignored.
  if (quote == '"' || quote == '\'') {
    std::string value;
    for (size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == quote) {
        // In single quotes a doubled quote stands for itself.
        if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
          value += c;
          ++i;
          continue;
        }
        return value;
      }
      // An escaped character is kept as it stands: names need no other escapes.
      if (quote == '"' && c == '\\' && i + 1 < text.size()) ++i;
      value += text[i];
    }
    return value;  // no closing quote: what there is
  }
  // Only " #" starts a comment in a plain scalar: "Apple # fruit" gives Apple, while "Apple#1"
  // stays whole.
  if (const size_t comment = text.find(" #"); comment != std::string_view::npos) {
    text = TrimEnd(text.substr(0, comment));
  }
  return std::string(text);
}

// The identifier may be followed only by blanks or a comment and must fit 32 bits: "501 # x" gives
// 501, while "501a" gives nothing.
std::optional<std::uint32_t> IdValue(std::string_view text) {
  text = SkipSpaces(text);
  const std::optional<std::uint64_t> id =
      TakeDecimal(text, std::numeric_limits<std::uint32_t>::max());
  text = SkipSpaces(TrimEnd(text));
  if (!id || !(text.empty() || text.front() == '#')) return std::nullopt;
  return static_cast<std::uint32_t>(*id);
}

}  // namespace

void OfficialFileParser::Feed(std::string_view bytes) {
  size_t start = 0;
  while (true) {
    const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    if (hit == nullptr) break;
    const size_t end = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    std::string_view line = bytes.substr(start, end - start);
    if (!pending_.empty()) {
      // A line begun in an earlier block is completed in pending_ with only what still fits under
      // kLineHead: with 60 KiB pending and 10 KiB more, 4 KiB is appended and the rest dropped.
      pending_.append(line.substr(0, kLineHead - std::min(kLineHead, pending_.size())));
      line = pending_;
    }
    Line(line.substr(0, kLineHead));
    pending_.clear();
    start = end + 1;
  }
  const std::string_view rest = bytes.substr(start);
  // Bytes after the last LF wait in pending_ for the next block or Finish; once pending_ holds
  // kLineHead bytes, the rest of that line is dropped.
  if (pending_.size() < kLineHead) pending_.append(rest.substr(0, kLineHead - pending_.size()));
}

OfficialFile OfficialFileParser::Finish() {
  if (!pending_.empty()) {
    const std::string last = std::move(pending_);
    pending_.clear();
    Line(last);
  }
  // Without these, the entry and import still open at the end of the file would be lost.
  CloseEntry();
  CloseImport();
  // The entries are kept for as long as the file does not change.
  file_.entries.shrink_to_fit();
  return std::move(file_);
}

void OfficialFileParser::Line(std::string_view line) {
  // Blank and comment lines count too, so lineNumber_ is the line's number in the file, from 1.
  ++lineNumber_;
  if (lineNumber_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  line = TrimEnd(line);
  size_t indent = 0;
  while (indent < line.size() && line[indent] == ' ') ++indent;
  const std::string_view rest = line.substr(indent);
  // Blank lines and comments end nothing; inside a script block they are its text.
  if (rest.empty() || rest.front() == '#') return;
  // A top-level key starts a section; a list may stand at the key's own column.
  if (indent == 0 && !(IsListItem(rest) && section_ != Section::kOther)) {
    // Reached for a column-0 key, or a column-0 dash outside body and footer; after "Body:", a "-
    // Id: 501" at column 0 instead goes on as the body's first entry.
    CloseEntry();
    CloseImport();
    if (KeyValue(rest, kServerBodyKey)) {
      section_ = Section::kBody;
    } else if (KeyValue(rest, kFooterKey)) {
      section_ = Section::kFooter;
    } else {
      section_ = Section::kOther;
    }
    return;
  }
  if (section_ == Section::kBody) BodyLine(indent, rest);
  if (section_ == Section::kFooter) FooterLine(rest);
}

void OfficialFileParser::BodyLine(size_t indent, std::string_view rest) {
  const auto column = static_cast<std::int64_t>(indent);
  const bool listItem = IsListItem(rest);
  if (listItem && listColumn_ < 0) listColumn_ = column;
  if (listItem && column == listColumn_) {
    CloseEntry();
    entryOpen_ = true;
    const std::string_view after = rest.substr(1);
    const std::string_view key = SkipSpaces(after);
    // Example: a dash at column 2 in "- Id: 501" gives after " Id: 501" and key "Id: 501", so
    // keyColumn_ is 2 + 1 + 1 = 4, the column of the entry's later keys; a bare "-" leaves it -1
    // for the next deeper line to set.
    keyColumn_ =
        key.empty() ? -1 : column + 1 + static_cast<std::int64_t>(after.size() - key.size());
    if (!key.empty()) EntryKey(key);
    return;
  }
  if (!entryOpen_) return;
  if (keyColumn_ < 0 && column > listColumn_) keyColumn_ = column;
  // Deeper lines belong to a key's mapping or to a script block.
  if (column == keyColumn_) EntryKey(rest);
}

// Only the first valid Id of an entry is taken, with its line; a bad Id leaves the entry without
// one, so CloseEntry drops it unless a later Id is valid. A repeated AegisName or Name keeps the
// last.
void OfficialFileParser::EntryKey(std::string_view text) {
  if (const auto value = KeyValue(text, kServerIdKey)) {
    if (const std::optional<std::uint32_t> id = IdValue(*value); id && !entryHasId_) {
      entryHasId_ = true;
      entry_.id = *id;
      entry_.line = lineNumber_;
    }
  } else if (const auto aegisName = KeyValue(text, kServerAegisNameKey)) {
    entry_.aegisName = CodePageText(ScalarValue(*aegisName));
  } else if (const auto name = KeyValue(text, kServerNameKey)) {
    entry_.name = CodePageText(ScalarValue(*name));
  }
}

// Any list item in the footer opens a new import, and its key may sit on the dash's line ("- Path:
// x"); key lines before the first item, such as "Imports:", are ignored.
void OfficialFileParser::FooterLine(std::string_view rest) {
  if (IsListItem(rest)) {
    CloseImport();
    importOpen_ = true;
    rest = SkipSpaces(rest.substr(1));
    if (rest.empty()) return;
  }
  if (!importOpen_) return;
  if (const auto path = KeyValue(rest, kPathKey)) {
    import_.path = ScalarValue(*path);
  } else if (const auto mode = KeyValue(rest, kModeKey)) {
    import_.mode = CodePageText(ScalarValue(*mode));
  }
}

void OfficialFileParser::CloseEntry() {
  // An entry without a valid Id is not stored; the reset lets the next entry start empty.
  if (entryOpen_ && entryHasId_) file_.entries.push_back(std::move(entry_));
  entryOpen_ = false;
  entryHasId_ = false;
  keyColumn_ = -1;
  entry_ = {};
}

void OfficialFileParser::CloseImport() {
  if (importOpen_ && !import_.path.empty()) file_.imports.push_back(std::move(import_));
  importOpen_ = false;
  import_ = {};
}

Result<OfficialFile> ReadOfficialFile(const ReadOnlyFile& file) {
  OfficialFileParser parser;
  std::string block;
  const std::uint64_t size = file.identity().size;
  // Reads exactly the size in the file's identity; a failed read returns its status and drops what
  // was parsed, and an empty file yields nothing.
  for (std::uint64_t at = 0; at < size; at += kReadBlock) {
    if (Status s = file.ReadAt(at, std::min(kReadBlock, size - at), block); !s) return s;
    parser.Feed(block);
  }
  return parser.Finish();
}

}  // namespace itemsmith
