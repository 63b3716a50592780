// Reads a server entry back with yaml-cpp, the YAML library the game server's item
// database loader is built on.

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>
#include <yaml-cpp/yaml.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entries/entry_rules.h"
#include "entries/item_format.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "validate/entry_validation.h"
#include "validate/validation_message.h"

namespace itemsmith {
namespace {

// A YAML mark's line (from 0, "Body:" being line 0) is the entry's own line, counted
// from 1 at "  - Id:", because the entry opens with a line break.
int EntryLine(const YAML::Mark& mark) {
  if (mark.is_null()) return 0;
  return mark.line > 0 ? mark.line : 1;
}

Status Refuse(int line, std::string_view detailUtf8, std::string_view codePageTail = {}) {
  std::string detail = Utf8ToCodePage(detailUtf8);
  detail += codePageTail;
  return EntryRefusal(CheckedText::kServerEntry, line, detail);
}

bool IsUnsignedWithin(const std::string& text, unsigned long max) {
  unsigned long value = 0;
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value <= max;
}

unsigned long DecimalValue(const std::string& digits) {
  unsigned long value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned long>(c - '0');
  return value;
}

constexpr std::string_view kLeadingZero = "以 0 开头，服务器会按八进制读取，得到别的数或读不出：“";

// Script lines as the reader compares them: split at LF, CR and surrounding blanks
// removed, empty lines left out. Indentation belongs to the block, not to the script.
std::vector<std::string> ScriptLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string_view::npos) {
      const size_t last = line.find_last_not_of(" \t\r");
      lines.emplace_back(line.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return lines;
}

// What the form's script box puts into the Script block: all of it, or what follows
// the marker line when the box already holds the marker.
std::vector<std::string> ExpectedScriptLines(const std::string& script) {
  const size_t marker = FindText(script, kScriptMarker);
  if (marker == std::string::npos) return ScriptLines(script);
  const size_t lineEnd = script.find('\n', marker);
  if (lineEnd == std::string::npos) return {};
  return ScriptLines(std::string_view(script).substr(lineEnd + 1));
}

// One node of the entry as yaml-cpp's parser reports it. The checks read a handful of
// keys, so a flat list of these replaces yaml-cpp's node graph, whose allocations cost
// several times the parse itself.
struct YamlValue {
  enum class Kind { kNull, kScalar, kSequence, kMap };
  Kind kind = Kind::kNull;
  YAML::Mark mark;
  std::string scalar;
  // Indexes into the list: a sequence's items, or a mapping's keys and values in turn.
  std::vector<size_t> children;
};

constexpr size_t kNoValue = static_cast<size_t>(-1);

struct YamlDocument {
  std::vector<YamlValue> values;
  size_t root = kNoValue;

  const YamlValue& operator[](size_t index) const { return values[index]; }
};

// Collects the parser's events the way yaml-cpp's node builder does: an alias stands for
// the very node of its anchor (sharing its mark), and a node joins its collection in the
// order the parser reports it.
class EntryReader : public YAML::EventHandler {
 public:
  explicit EntryReader(YamlDocument& document) : document_(document) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Attach(Add(YamlValue::Kind::kNull, mark, anchor));
  }
  void OnAlias(const YAML::Mark&, YAML::anchor_t anchor) override {
    Attach(anchor < anchors_.size() ? anchors_[anchor] : Add(YamlValue::Kind::kNull, {}, 0));
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                const std::string& value) override {
    const size_t index = Add(YamlValue::Kind::kScalar, mark, anchor);
    document_.values[index].scalar = value;
    Attach(index);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(Add(YamlValue::Kind::kSequence, mark, anchor));
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Open(Add(YamlValue::Kind::kMap, mark, anchor));
  }
  void OnMapEnd() override { Close(); }

 private:
  size_t Add(YamlValue::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
    const size_t index = document_.values.size();
    YamlValue& value = document_.values.emplace_back();
    value.kind = kind;
    value.mark = mark;
    if (anchor != YAML::NullAnchor) {
      if (anchors_.size() <= anchor) anchors_.resize(anchor + 1, kNoValue);
      anchors_[anchor] = index;
    }
    return index;
  }
  void Attach(size_t index) {
    if (!open_.empty()) {
      document_.values[open_.back()].children.push_back(index);
    } else if (document_.root == kNoValue) {
      document_.root = index;
    }
  }
  void Open(size_t index) {
    Attach(index);
    open_.push_back(index);
  }
  void Close() {
    if (!open_.empty()) open_.pop_back();
  }

  YamlDocument& document_;
  std::vector<size_t> open_;
  std::vector<size_t> anchors_;
};

// The value of the first key that reads as exactly this text, as yaml-cpp's lookup finds it.
size_t Find(const YamlDocument& document, size_t map, std::string_view key) {
  if (map == kNoValue || document[map].kind != YamlValue::Kind::kMap) return kNoValue;
  const std::vector<size_t>& children = document[map].children;
  for (size_t i = 0; i + 1 < children.size(); i += 2) {
    const YamlValue& candidate = document[children[i]];
    if (candidate.kind == YamlValue::Kind::kScalar && candidate.scalar == key) {
      return children[i + 1];
    }
  }
  return kNoValue;
}

bool IsScalar(const YamlDocument& document, size_t index) {
  return index != kNoValue && document[index].kind == YamlValue::Kind::kScalar;
}

// yaml-cpp reads an integer with a leading zero as octal: "0123" loads as 83 and
// "0828" as no number at all. So a number is only what the form meant when yaml-cpp's
// own conversion gives its decimal value.
bool ReadsAsDecimal(const std::string& scalar, unsigned long value) {
  // Plain decimal digits without a leading zero are what the conversion reads as the
  // decimal number itself: answered here, without a node and a string stream for each
  // number of each entry. Anything else asks yaml-cpp.
  if (!scalar.empty() && scalar.size() < 20 && (scalar[0] != '0' || scalar.size() == 1) &&
      scalar.find_first_not_of("0123456789") == std::string::npos) {
    unsigned long read = 0;
    for (const char digit : scalar) read = read * 10 + static_cast<unsigned long>(digit - '0');
    return read == value;
  }
  unsigned long read = 0;
  return YAML::convert<unsigned long>::decode(YAML::Node(scalar), read) && read == value;
}

enum class Visit : unsigned char { kNotYet, kOpen, kDone };

// A key written twice in one mapping: the loader would see only one of them. An alias
// repeats a node already checked, so each node is checked once. A node that holds an
// alias of itself nests without end: whoever walks it never finishes, so it is refused.
Status CheckUniqueKeys(const YamlDocument& document, size_t index, std::vector<Visit>& visits) {
  if (visits[index] == Visit::kOpen) {
    return Refuse(EntryLine(document[index].mark),
                  "节点通过别名（*）包含了它自身，读取时会无穷嵌套");
  }
  if (visits[index] == Visit::kDone) return Status::Ok();
  visits[index] = Visit::kOpen;
  const YamlValue& node = document[index];
  if (node.kind == YamlValue::Kind::kSequence) {
    for (size_t item : node.children) {
      if (Status s = CheckUniqueKeys(document, item, visits); !s) return s;
    }
  }
  if (node.kind == YamlValue::Kind::kMap) {
    std::set<std::string> seen;
    for (size_t i = 0; i + 1 < node.children.size(); i += 2) {
      const YamlValue& keyNode = document[node.children[i]];
      const std::string key =
          keyNode.kind == YamlValue::Kind::kScalar ? keyNode.scalar : std::string();
      if (!seen.insert(key).second) {
        return Refuse(EntryLine(keyNode.mark), "键重复出现：", key);
      }
      if (Status s = CheckUniqueKeys(document, node.children[i + 1], visits); !s) return s;
    }
  }
  visits[index] = Visit::kDone;
  return Status::Ok();
}

Status CheckScalar(const YamlDocument& document, size_t item, std::string_view key,
                   const std::string& expected, std::string_view what) {
  const size_t node = Find(document, item, key);
  if (!IsScalar(document, node)) {
    return Refuse(EntryLine(document[item].mark),
                  std::string(what) + "（" + std::string(key) + "）缺失或不是单个值");
  }
  const std::string& scalar = document[node].scalar;
  if (scalar != expected) {
    std::string tail = Utf8ToCodePage("读回为“") + scalar + Utf8ToCodePage("”，表单为“") +
                       expected + Utf8ToCodePage("”");
    return Refuse(EntryLine(document[node].mark),
                  std::string(what) + "（" + std::string(key) + "）", tail);
  }
  return Status::Ok();
}

// The entry's first lines: exactly one item under Body, unique keys, and Id, AegisName
// and Name as the form meant. `item` is the item's mapping.
Status CheckHead(const FormValues& values, const YamlDocument& document, size_t& item) {
  const size_t root = document.root;
  if (root == kNoValue || document[root].kind != YamlValue::Kind::kMap) {
    return Refuse(1, "读不到 Body 下的条目");
  }
  const size_t body = Find(document, root, "Body");
  if (body == kNoValue) return Refuse(1, "读不到 Body 下的条目");
  const YamlValue& bodyNode = document[body];
  const bool isSequence = bodyNode.kind == YamlValue::Kind::kSequence;
  if (!isSequence || bodyNode.children.size() != 1) {
    const size_t count = isSequence ? bodyNode.children.size() : 0;
    return Refuse(EntryLine(bodyNode.mark),
                  "应为恰好一个物品，读到 " + std::to_string(count) + " 个");
  }
  item = bodyNode.children[0];
  const YamlValue& itemNode = document[item];
  if (itemNode.kind != YamlValue::Kind::kMap) {
    return Refuse(EntryLine(itemNode.mark), "物品不是键值映射");
  }
  std::vector<Visit> visits(document.values.size(), Visit::kNotYet);
  if (Status s = CheckUniqueKeys(document, item, visits); !s) return s;

  unsigned long id = 0;
  const size_t idNode = Find(document, item, kServerIdKey);
  if (!ParseItemId(values.itemId, id)) {
    return Refuse(EntryLine(idNode != kNoValue ? document[idNode].mark : itemNode.mark),
                  "物品ID 必须是 0 到 4294967295 之间的十进制数字，表单为“", values.itemId + "”");
  }
  if (Status s = CheckScalar(document, item, kServerIdKey, values.itemId, "物品ID"); !s) return s;
  if (!ReadsAsDecimal(document[idNode].scalar, id)) {
    return Refuse(EntryLine(document[idNode].mark),
                  std::string("物品ID ") + std::string(kLeadingZero),
                  values.itemId + Utf8ToCodePage("”，请去掉开头的 0"));
  }
  if (Status s = CheckScalar(document, item, kServerAegisNameKey,
                             std::string(kAegisNamePrefix) + values.itemId, "内部名");
      !s) {
    return s;
  }
  return CheckScalar(document, item, kServerNameKey, TrimBlanks(values.itemName), "名称");
}

// The keys whose values the server reads as unsigned numbers of a bound.
Status CheckNumbers(const YamlDocument& document, size_t item) {
  for (const ServerNumberKey& number : kServerNumberKeys) {
    const std::string_view key = ServerKeyName(number.line);
    const size_t node = Find(document, item, key);
    if (node == kNoValue) continue;
    const std::string text = IsScalar(document, node) ? document[node].scalar : std::string();
    if (!IsUnsignedWithin(text, number.max)) {
      return Refuse(EntryLine(document[node].mark),
                    std::string(key) + " 的值不是 0 到 " + std::to_string(number.max) +
                        " 之间的整数，服务器会跳过整个物品：“",
                    text + "”");
    }
    if (!ReadsAsDecimal(text, DecimalValue(text))) {
      return Refuse(EntryLine(document[node].mark),
                    std::string(key) + " 的值" + std::string(kLeadingZero),
                    text + Utf8ToCodePage("”，请去掉开头的 0"));
    }
  }
  return Status::Ok();
}

Status CheckEntry(const FormValues& values, const YamlDocument& document) {
  size_t item = kNoValue;
  if (Status s = CheckHead(values, document, item); !s) return s;
  const YamlValue& itemNode = document[item];

  if (Status s = CheckNumbers(document, item); !s) return s;
  if (const size_t delay = Find(document, item, kServerDelayKey); delay != kNoValue) {
    const size_t duration = Find(document, delay, kServerDurationKey);
    const std::string text =
        IsScalar(document, duration) ? document[duration].scalar : std::string();
    if (!IsUnsignedWithin(text, kServerDurationMax)) {
      return Refuse(EntryLine(document[delay].mark),
                    "Delay 的 Duration 不是非负整数，服务器会跳过整个物品：“", text + "”");
    }
    if (!ReadsAsDecimal(text, DecimalValue(text))) {
      return Refuse(EntryLine(document[duration].mark),
                    std::string("Delay 的 Duration ") + std::string(kLeadingZero),
                    text + Utf8ToCodePage("”，请去掉开头的 0"));
    }
  }

  const std::vector<std::string> expected = ExpectedScriptLines(values.script);
  const size_t script = Find(document, item, "Script");
  if (script == kNoValue && !expected.empty()) {
    return Refuse(EntryLine(itemNode.mark), "读不到脚本（Script），脚本行可能缺少缩进");
  }
  if (script != kNoValue) {
    const YamlValue& scriptNode = document[script];
    if (scriptNode.kind != YamlValue::Kind::kNull && scriptNode.kind != YamlValue::Kind::kScalar) {
      return Refuse(EntryLine(scriptNode.mark), "脚本（Script）不是一段文字，脚本行可能缺少缩进");
    }
    const std::vector<std::string> actual = scriptNode.kind == YamlValue::Kind::kScalar
                                                ? ScriptLines(scriptNode.scalar)
                                                : std::vector<std::string>{};
    if (actual != expected) {
      return Refuse(
          EntryLine(scriptNode.mark),
          "脚本（Script）读回的内容与表单不同，脚本行可能缺少缩进（每行前至少 6 个空格）");
    }
  }
  return Status::Ok();
}

// Parses "Body:" + `entry` and hands the nodes to `check`.
template <typename Check>
Status ParseAndCheck(std::string_view entry, Check check) {
  std::string document = "Body:";
  document += entry;
  try {
    std::istringstream stream(document);
    YAML::Parser parser(stream);
    YamlDocument read;
    read.values.reserve(64);  // an entry with every line set has about 40 nodes
    EntryReader reader(read);
    parser.HandleNextDocument(reader);
    return check(read);
  } catch (const YAML::Exception& e) {
    return Refuse(EntryLine(e.mark), "YAML 解析出错：", e.msg);
  } catch (const std::exception& e) {
    return Refuse(0, "YAML 解析出错：", e.what());
  }
}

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

Status ValidateServerEntry(const FormValues& values, std::string_view serverEntry) {
  return ParseAndCheck(serverEntry,
                       [&](const YamlDocument& read) { return CheckEntry(values, read); });
}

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
      if (read[item].children.size() != 2 * keys) return Refuse(1, "物品读出了多余的键");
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
