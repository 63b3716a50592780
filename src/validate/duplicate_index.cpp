/*
 * Keeps, for each file path and kind, an index of item identifiers with the line each was first
 * seen on, and uses it to report duplicates and suggest the next free id. Numeric ids are indexed
 * for both kinds; lowercased AegisName values are indexed only for server files. Update brings a
 * FileState up to date by the file's identity: an unchanged file is reused, the tool's own
 * insertion is read again from the insertion line on, a file that only grew with the same tail is
 * read from its old end, and anything else is read whole. Parse takes bytes in blocks of any size
 * and carries an unfinished line's head in `pending`, so line numbers run on across calls. Public
 * lookups take the mutex and update both files before searching.
 */
#include "validate/duplicate_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "entries/not_written.h"
#include "entries/own_writes.h"
#include "platform/code_page.h"
#include "platform/decimal.h"

namespace itemsmith {
namespace {

// Each 4 MiB (4 << 20 = 4194304 bytes) chunk is read and parsed before the next one, so memory
// stays bounded whatever the file's size.
constexpr std::uint64_t kReadChunk = 4u << 20;
// What is parsed of a line: an identifier or an internal name sits at its start.
constexpr size_t kLineHead = 64 * 1024;
// Bytes kept from the end of what was read; growth is only trusted when they are
// still the same.
constexpr std::uint64_t kTailCheck = 64;

// Only spaces and tabs are skipped; a CR is left for callers to trim.
std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Only blanks, a CR, or a comment starting with `comment` may follow a value.
bool RestIsEmpty(std::string_view rest, std::string_view comment) {
  // For "- Id: 501 # old", the rest after the number is " # old", which passes; for "501abc" the
  // rest is "abc", so no id is taken.
  rest = SkipBlanks(rest);
  while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest.empty() || StartsWith(rest, comment);
}

// Decimal digits at the start of `s` as an identifier; `s` is left after them.
std::optional<std::uint32_t> TakeNumber(std::string_view& s) {
  // The bound passed is uint32's maximum, the range the cast below narrows to.
  const std::optional<std::uint64_t> value =
      TakeDecimal(s, std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// Folds ASCII letters only, and other code-page bytes pass through unchanged, so stored names and
// searched names must both go through it.
std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// `line` past "<key>:" when it starts so.
bool TakeKey(std::string_view& line, std::string_view key) {
  // The colon must follow the key directly: with key "Id", "Id: 5" leaves " 5", while "Ident: 5"
  // and "Id :5" are refused.
  if (!StartsWith(line, key) || !StartsWith(line.substr(key.size()), ":")) return false;
  line.remove_prefix(key.size() + 1);
  return true;
}

// "- Id: N" and "AegisName: X" at any indentation.
void ParseServerLine(std::string_view line, std::uint64_t number, FileIdentifiers& into) {
  line = SkipBlanks(line);
  if (line.empty()) return;
  // Only a list item whose key is the id key counts as an id; any other "- ..." line adds nothing.
  if (line.front() == '-') {
    line = SkipBlanks(line.substr(1));
    if (!TakeKey(line, kServerIdKey)) return;
    line = SkipBlanks(line);
    const std::optional<std::uint32_t> id = TakeNumber(line);
    // The id counts only when blanks, a CR or a "#" comment follow it.
    if (id && RestIsEmpty(line, "#")) into.ids.emplace(*id, number);
    return;
  }
  if (!TakeKey(line, kServerAegisNameKey)) return;
  line = SkipBlanks(line);
  // The trailing CR and blanks are trimmed before the quote check, so a quoted value on a CRLF
  // line is still seen as quoted.
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  // A quoted value is kept whole, even with " #" inside it, while an unquoted one is cut at " #":
  // "Red_Potion # old" gives "Red_Potion".
  if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
      line.back() == line.front()) {
    line = line.substr(1, line.size() - 2);
  } else if (const size_t comment = line.find(" #"); comment != std::string_view::npos) {
    line = line.substr(0, comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  }
  // A name stays at the line where it first appeared, and it is stored lowercased so lookups
  // ignore ASCII case.
  if (!line.empty()) into.aegisNames.emplace(LowerAscii(line), number);
}

// `line` past `marks` when it starts with them; blanks may stand before each mark.
bool TakeMarks(std::string_view& line, std::string_view marks) {
  // A space in `marks` only allows blanks, and blanks are skipped before every other mark anyway.
  for (const char mark : marks) {
    if (mark == ' ') continue;
    line = SkipBlanks(line);
    if (line.empty() || line.front() != mark) return false;
    line.remove_prefix(1);
  }
  return true;
}

// "[N] = {" at any indentation.
void ParseClientLine(std::string_view line, std::uint64_t number, FileIdentifiers& into) {
  // Only the number and the marks around it are checked; whatever follows the closing marks is
  // ignored.
  if (!TakeMarks(line, kClientRecordKeyOpen)) return;
  line = SkipBlanks(line);
  const std::optional<std::uint32_t> id = TakeNumber(line);
  if (id && TakeMarks(line, kClientRecordKeyClose)) into.ids.emplace(*id, number);
}

std::string Decimal(std::uint64_t n) { return std::to_string(n); }

}  // namespace

void DuplicateIndex::Parse(std::string_view bytes, Kind kind, FileState& state) {
  // Both parsers share one signature, so a single function pointer serves either kind.
  const auto parseLine = kind == Kind::kServer ? ParseServerLine : ParseClientLine;
  // Only a line's head is kept and parsed: whatever its length, each byte is looked
  // at once, and a line cut by a block costs no more than its head.
  const auto appendHead = [&state](std::string_view more) {
    // With 61440 bytes pending, only 65536 - 61440 = 4096 more bytes are kept, however long the
    // line runs.
    if (state.pending.size() < kLineHead) {
      state.pending.append(more.substr(0, kLineHead - state.pending.size()));
    }
  };
  size_t start = 0;
  while (true) {
    const void* hit = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    if (hit == nullptr) break;
    const size_t end = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    std::string_view line = bytes.substr(start, end - start);
    // A line that began in an earlier block is parsed from its joined head in `pending`, not from
    // this block's part alone.
    if (!state.pending.empty()) {
      appendHead(line);
      line = state.pending;
    }
    ++state.completeLines;
    // Lines are numbered from 1: `completeLines` counts the "\n" seen so far, including this one.
    parseLine(line.substr(0, kLineHead), state.completeLines, state.found);
    state.pending.clear();
    start = end + 1;
  }
  // The bytes after the last break begin the next line. They are parsed into `unfinished` under
  // the number that line will get, and `unfinished` is replaced on each call, so a record cut by a
  // block boundary is found now and counted once when its line is completed.
  appendHead(bytes.substr(start));
  state.unfinished = {};
  if (!state.pending.empty()) {
    parseLine(state.pending, state.completeLines + 1, state.unfinished);
  }
}

Status DuplicateIndex::ReadFrom(const ReadOnlyFile& file, std::uint64_t from, Kind kind,
                                FileState& state) {
  // Reads [from, size) as it was when the file was opened; bytes appended after opening are left
  // for a later Update.
  std::string chunk;
  const std::uint64_t size = file.identity().size;
  for (std::uint64_t at = from; at < size; at += kReadChunk) {
    if (Status s = file.ReadAt(at, std::min(kReadChunk, size - at), chunk); !s) return s;
    Parse(chunk, kind, state);
  }
  // Up to 64 bytes before the end are kept as the tail; a shorter file is kept whole, and an empty
  // one keeps nothing.
  const std::uint64_t keep = std::min<std::uint64_t>(kTailCheck, size);
  if (Status s = file.ReadAt(size - keep, keep, state.tail); !s) return s;
  state.identity = file.identity();
  return Status::Ok();
}

Status DuplicateIndex::ReadAll(const ReadOnlyFile& file, Kind kind, FileState& state) {
  // Resetting first means no entry from earlier content survives a full read.
  state = FileState{};
  state.exists = true;
  // Entries take a few hundred bytes each; reserving spares the tables their rehashes.
  // Capped well above any item table, so a file of long lines reserves no more.
  const auto expected =
      static_cast<size_t>(std::min<std::uint64_t>(file.identity().size / 256, 1u << 20));
  state.found.ids.reserve(expected);
  if (kind == Kind::kServer) state.found.aegisNames.reserve(expected);
  return ReadFrom(file, 0, kind, state);
}

// Returns false whenever the index cannot be patched, and the caller then falls back to other
// reads.
bool DuplicateIndex::ReadAfterInsertion(const ReadOnlyFile& file, const OwnWrite& write, Kind kind,
                                        FileState& state) {
  // The line breaks the old file held after the insertion point now follow the
  // inserted bytes: the insertion point's line is the one after those before it.
  const std::uint64_t moved = write.sizeBefore - write.offset;
  std::string trailer;
  if (!file.ReadAt(write.offset + write.inserted, moved, trailer).ok()) return false;
  const auto breaksAfter =
      static_cast<std::uint64_t>(std::count(trailer.begin(), trailer.end(), '\n'));
  // More breaks than the index counted means the index no longer matches this file.
  if (breaksAfter > state.completeLines) return false;
  const std::uint64_t line = state.completeLines - breaksAfter + 1;
  // Where that line starts: within a line head of the point, or the whole file is read.
  const std::uint64_t back = std::min<std::uint64_t>(write.offset, kLineHead);
  std::string head;
  if (!file.ReadAt(write.offset - back, back, head).ok()) return false;
  const size_t lastBreak = head.rfind('\n');
  // When no break lies within the 64 KiB window and the window does not reach the file's start,
  // the line's start is unknown.
  if (lastBreak == std::string::npos && back < write.offset) return false;
  const size_t headStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
  const std::uint64_t lineStart = write.offset - back + headStart;
  // What the old bytes from that line on held is forgotten where it was first seen
  // there; reading them again costs the trailer, not the whole index.
  FileState old;
  old.completeLines = line - 1;
  Parse(std::string_view(head).substr(headStart), kind, old);
  Parse(trailer, kind, old);
  for (const FileIdentifiers* held : {&old.found, &old.unfinished}) {
    for (const auto& [id, at] : held->ids) {
      if (auto it = state.found.ids.find(id); it != state.found.ids.end() && it->second >= line) {
        state.found.ids.erase(it);
      }
    }
    for (const auto& [name, at] : held->aegisNames) {
      if (auto it = state.found.aegisNames.find(name);
          it != state.found.aegisNames.end() && it->second >= line) {
        state.found.aegisNames.erase(it);
      }
    }
  }
  // The line count is rolled back to just before the insertion line, so the reread numbers the
  // inserted and moved lines as they now stand.
  state.unfinished = {};
  state.pending.clear();
  state.completeLines = line - 1;
  return ReadFrom(file, lineStart, kind, state).ok();
}

Result<const DuplicateIndex::FileState*> DuplicateIndex::Update(NativePathView path, Kind kind) {
  // The first use of a path and kind creates an empty state.
  FileState& state = files_[{std::string(path), kind}];
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) {
    // A missing file holds no identifiers; the append reports it on its own.
    if (s.code() == std::error_code(ENOENT, std::generic_category())) {
      state = FileState{};
      return &state;
    }
    // On any other failure the state is cleared, so the next call reads the file afresh.
    state = FileState{};
    return s;
  }
  const FileIdentity& now = file.identity();
  if (state.exists && now == state.identity) return &state;

  if (state.exists && now.device == state.identity.device && now.inode == state.identity.inode) {
    // Our own insertion: only the lines from the insertion point on are read again.
    const std::optional<OwnWrite> write =
        FindOwnWrite(now.device, now.inode, state.identity.size, state.identity.modifiedNs,
                     now.size, now.modifiedNs);
    // Only an insertion before the old end takes this path; an append at the very end falls
    // through to the growth check below.
    if (write && write->offset < state.identity.size &&
        ReadAfterInsertion(file, *write, kind, state)) {
      return &state;
    }
  }
  const bool onlyGrew = state.exists && now.device == state.identity.device &&
                        now.inode == state.identity.inode && now.size > state.identity.size;
  if (onlyGrew) {
    // What was the old end must be unchanged; then only the new bytes are read.
    const std::uint64_t oldSize = state.identity.size;
    std::string before;
    // The tail was taken from the old end, so `oldSize - tail.size()` never goes below zero; a
    // changed tail leaves `s` ok but skips the partial read.
    Status s = file.ReadAt(oldSize - state.tail.size(), state.tail.size(), before);
    if (s.ok() && before == state.tail) s = ReadFrom(file, oldSize, kind, state);
    if (!s.ok()) {
      state = FileState{};
      return s;
    }
    // This holds only when the tail matched and the new bytes were read; otherwise the identity is
    // still the old one and the file is read whole.
    if (state.identity == now) return &state;
  }
  if (Status s = ReadAll(file, kind, state); !s) {
    state = FileState{};
    return s;
  }
  return &state;
}

// Entries from complete lines are checked first; the answer is the line number.
std::optional<std::uint64_t> DuplicateIndex::FindId(const FileState& state, std::uint32_t id) {
  if (auto it = state.found.ids.find(id); it != state.found.ids.end()) return it->second;
  if (auto it = state.unfinished.ids.find(id); it != state.unfinished.ids.end()) return it->second;
  return std::nullopt;
}

std::optional<std::uint64_t> DuplicateIndex::FindAegisName(const FileState& state,
                                                           const std::string& lowerName) {
  if (auto it = state.found.aegisNames.find(lowerName); it != state.found.aegisNames.end()) {
    return it->second;
  }
  if (auto it = state.unfinished.aegisNames.find(lowerName);
      it != state.unfinished.aegisNames.end()) {
    return it->second;
  }
  return std::nullopt;
}

Result<std::vector<DuplicateHit>> DuplicateIndex::FindDuplicates(
    NativePathView serverPath, NativePathView clientPath,
    std::span<const IdentifierCandidate> candidates) {
  std::lock_guard lock(mutex_);
  const Result<const FileState*> server = Update(serverPath, Kind::kServer);
  if (!server.ok()) return server.status;
  const Result<const FileState*> client = Update(clientPath, Kind::kClient);
  if (!client.ok()) return client.status;

  // For each candidate only the first hit per field is reported, checked in this order: server,
  // client, then an earlier candidate. A hit from an earlier candidate has an empty path and holds
  // that candidate's index in place of a line: ids [501, 501] held by neither file give {1, kId,
  // "", 0}.
  std::vector<DuplicateHit> hits;
  std::unordered_map<std::uint32_t, size_t> earlierIds;
  std::unordered_map<std::string, size_t> earlierNames;
  earlierIds.reserve(candidates.size());
  earlierNames.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    const IdentifierCandidate& candidate = candidates[i];
    if (auto line = FindId(*server.value, candidate.id)) {
      hits.push_back({i, DuplicateField::kId, std::string(serverPath), *line});
    } else if (auto clientLine = FindId(*client.value, candidate.id)) {
      hits.push_back({i, DuplicateField::kId, std::string(clientPath), *clientLine});
    } else if (auto [it, fresh] = earlierIds.emplace(candidate.id, i); !fresh) {
      hits.push_back({i, DuplicateField::kId, {}, it->second});
    }
    // Names are checked only against the server file and earlier candidates, because client
    // parsing records no names.
    if (candidate.aegisName.empty()) continue;
    const std::string lower = LowerAscii(candidate.aegisName);
    if (auto line = FindAegisName(*server.value, lower)) {
      hits.push_back({i, DuplicateField::kAegisName, std::string(serverPath), *line});
    } else if (auto [it, fresh] = earlierNames.emplace(lower, i); !fresh) {
      hits.push_back({i, DuplicateField::kAegisName, {}, it->second});
    }
  }
  return hits;
}

std::uint32_t DuplicateIndex::NextFreeLocked(const FileState& server, const FileState& client,
                                             std::uint32_t from,
                                             std::span<const std::uint32_t> alsoTaken,
                                             bool& found) const {
  const std::unordered_set<std::uint32_t> taken(alsoTaken.begin(), alsoTaken.end());
  // The counter is 64-bit, so passing uint32's maximum ends the loop instead of wrapping to 0.
  for (std::uint64_t n = from; n <= std::numeric_limits<std::uint32_t>::max(); ++n) {
    const auto id = static_cast<std::uint32_t>(n);
    if (FindId(server, id) || FindId(client, id) || taken.count(id) != 0) continue;
    // An id is also taken when the server holds the name kAegisNamePrefix followed by the id's
    // decimal digits.
    if (FindAegisName(server, std::string(kAegisNamePrefix) + Decimal(id))) continue;
    found = true;
    return id;
  }
  found = false;
  return 0;
}

Result<std::uint32_t> DuplicateIndex::NextFreeId(NativePathView serverPath,
                                                 NativePathView clientPath, std::uint32_t from,
                                                 std::span<const std::uint32_t> alsoTaken) {
  std::lock_guard lock(mutex_);
  const Result<const FileState*> server = Update(serverPath, Kind::kServer);
  if (!server.ok()) return server.status;
  const Result<const FileState*> client = Update(clientPath, Kind::kClient);
  if (!client.ok()) return client.status;
  bool found = false;
  const std::uint32_t id = NextFreeLocked(*server.value, *client.value, from, alsoTaken, found);
  if (!found) {
    // This is reached only when every id from `from` up to uint32's maximum is taken.
    return Status::Fail(ToolError::kTooLarge,
                        Utf8Text("从 " + Decimal(from) + " 起已没有可用的物品ID。"));
  }
  return id;
}

Status DuplicateIndex::CheckFormIdentifiers(const FormValues& values,
                                            std::span<const std::uint32_t> alsoTaken) {
  unsigned long parsed = 0;
  if (!ParseItemId(values.itemId, parsed)) {
    std::string message = Utf8Text("物品ID“");
    message += CodePageToUtf8(values.itemId);
    message += Utf8Text("”不是 " + ItemIdRangeUtf8() + " 之间的十进制数字，请改正后再插入。");
    return Status::Fail(ToolError::kInvalidInput, std::move(message));
  }
  const auto id = static_cast<std::uint32_t>(parsed);
  // The name is built from the id text as typed, in the file code page, matching how
  // CodePageToUtf8 shows it below.
  const IdentifierCandidate candidate{id, CodePageText(kAegisNamePrefix) + values.itemId};
  auto hits = FindDuplicates(values.serverFilePath, values.clientFilePath, {&candidate, 1});
  if (!hits.ok()) return hits.status;
  if (hits.value.empty()) return Status::Ok();

  std::string message;
  for (const DuplicateHit& hit : hits.value) {
    message += Utf8Text(hit.field == DuplicateField::kId ? "物品ID " : "内部名 ");
    message +=
        CodePageToUtf8(hit.field == DuplicateField::kId ? values.itemId : candidate.aegisName);
    message += Utf8Text(" 已存在于 ");
    message += Utf8Text(hit.path);
    message += Utf8Text(" 第 " + Decimal(hit.line) + " 行；");
  }
  // The suggestion is searched from the rejected id on; if the search fails, the message simply
  // leaves it out.
  auto next = NextFreeId(values.serverFilePath, values.clientFilePath, id, alsoTaken);
  if (next.ok()) {
    message += Utf8Text("下一个可用的物品ID 是 " + Decimal(next.value) + "。");
  }
  message += NotWrittenText(NotWritten::kBothFiles);
  return Status::Fail(ToolError::kDuplicate, std::move(message));
}

}  // namespace itemsmith
