// The batch's fast path: an entry that differs from one that passed whole only in the
// lines a round changes is checked by reading those lines alone.

#include <string>
#include <string_view>

#include "entries/item_format.h"
#include "validate/entry_validation.h"
#include "validate/server_entry_check.h"
#include "validate/server_entry_yaml.h"

namespace itemsmith {
namespace {

// A built entry cut into what differs between the rounds of a batch, and the rest: its
// first three lines (Id, AegisName, Name) and its View line, each a whole line of its
// own, and the bytes before and after the View line.
struct EntryParts {
  std::string_view head;    // the first three lines, each with its leading line break
  std::string_view view;    // the View line with its leading line break; empty if none
  std::string_view before;  // from the end of the head to the View line
  std::string_view after;   // from the end of the View line on
};

// The end of the line that starts at `at` (at its line break), or npos when it has none
// or holds a line break of another kind.
size_t LineEnd(std::string_view entry, size_t at) {
  const size_t end = entry.find("\r\n", at);
  if (end == std::string_view::npos) return end;
  if (entry.substr(at, end - at).find_first_of("\r\n") != std::string_view::npos) {
    return std::string_view::npos;
  }
  return end;
}

bool SplitEntry(std::string_view entry, EntryParts& parts) {
  static constexpr std::string_view kLineStarts[] = {kServerIdLine, kServerAegisNameLine,
                                                     kServerNameLine};
  size_t at = 0;
  for (const std::string_view start : kLineStarts) {
    if (entry.substr(at, start.size()) != start) return false;
    at = LineEnd(entry, at + start.size());
    if (at == std::string_view::npos) return false;
  }
  parts.head = entry.substr(0, at);
  static constexpr std::string_view kViewStart = kServerViewLine;
  const size_t view = entry.find(kViewStart, at);
  if (view == std::string_view::npos) {
    parts.view = {};
    parts.before = entry.substr(at);
    parts.after = {};
    return true;
  }
  size_t viewEnd = LineEnd(entry, view + kViewStart.size());
  if (viewEnd == std::string_view::npos) {
    if (entry.substr(view + 2).find_first_of("\r\n") != std::string_view::npos) return false;
    viewEnd = entry.size();  // the entry's last line
  }
  parts.before = entry.substr(at, view - at);
  parts.view = entry.substr(view, viewEnd - view);
  parts.after = entry.substr(viewEnd);
  return true;
}

}  // namespace

Status BatchEntryValidator::Validate(const FormValues& round, std::string_view clientRecord,
                                     std::string_view serverEntry) {
  if (Status s = ValidateClientRecord(round, clientRecord); !s) return s;
  EntryParts parts;
  const bool split = SplitEntry(serverEntry, parts);
  if (split && passed_ && parts.before == passedBefore_ && parts.after == passedAfter_ &&
      parts.view.empty() == passedWithoutView_ && round.script == passedScript_) {
    // Apart from its first three lines and its View line the entry is byte for byte one
    // that passed whole, and those lines stand alone, between the same neighbours. So
    // they are read on their own: exactly one item of exactly these keys, reading back
    // as the round means them.
    std::string lines(parts.head);
    lines += parts.view;
    const size_t keys = parts.view.empty() ? 3 : 4;
    const Status linesRead = ParseAndCheck(lines, [&](const YamlDocument& read) {
      size_t item = kNoValue;
      if (Status s = CheckHead(round, read, item); !s) return s;
      if (Status s = CheckNumbers(read, item); !s) return s;
      if (read[item].children.size() != 2 * keys) return RefuseServerEntry(1, "物品读出了多余的键");
      return Status::Ok();
    });
    if (linesRead.ok()) return linesRead;
    // Refused on their own: the whole entry says where and why.
  }
  Status whole = ValidateServerEntry(round, serverEntry);
  if (whole.ok() && split) {
    passed_ = true;
    passedBefore_.assign(parts.before);
    passedAfter_.assign(parts.after);
    passedWithoutView_ = parts.view.empty();
    passedScript_ = round.script;
  }
  return whole;
}

}  // namespace itemsmith
