// The checks of a server entry read back: the head lines, the numbers the server reads,
// the Delay and the Script block, each against what the form meant.

#include "validate/server_entry_check.h"

#include <set>
#include <string>
#include <vector>

#include "entries/entry_rules.h"
#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "validate/entry_validation.h"
#include "validate/server_entry_text.h"
#include "validate/server_number.h"
#include "validate/validation_message.h"

namespace itemsmith {
namespace {

// Script lines as the reader compares them: split at LF and at CR (the entry writes a
// lone CR as CR LF), surrounding blanks removed, empty lines left out. Indentation
// belongs to the block, not to the script.
std::vector<std::string> ScriptLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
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

enum class Visit : unsigned char { kNotYet, kOpen, kDone };

// A key written twice in one mapping: the loader would see only one of them. An alias
// repeats a node already checked, so each node is checked once. A node that holds an
// alias of itself nests without end: whoever walks it never finishes, so it is refused.
Status CheckUniqueKeys(const YamlDocument& document, size_t index, std::vector<Visit>& visits) {
  if (visits[index] == Visit::kOpen) {
    return RefuseServerEntry(EntryLine(document[index].mark),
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
        return RefuseServerEntry(EntryLine(keyNode.mark), "键重复出现：" + CodePageToUtf8(key));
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
    return RefuseServerEntry(EntryLine(document[item].mark),
                             std::string(what) + "（" + std::string(key) + "）缺失或不是单个值");
  }
  const std::string& scalar = document[node].scalar;
  if (scalar != expected) {
    return RefuseServerEntry(EntryLine(document[node].mark),
                             std::string(what) + "（" + std::string(key) + "）读回为“" +
                                 CodePageToUtf8(scalar) + "”，表单为“" + CodePageToUtf8(expected) +
                                 "”");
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
    const YamlValue& at = document[duration != kNoValue ? duration : delay];
    if (Status s = CheckServerNumber(EntryLine(at.mark), "Delay 的 Duration ", kServerDurationKey,
                                     text, kServerDurationMax);
        !s) {
      return s;
    }
  }

  const std::vector<std::string> expected = ExpectedScriptLines(values.script);
  const size_t script = Find(document, item, kServerScriptKey);
  if (script == kNoValue && !expected.empty()) {
    return RefuseServerEntry(EntryLine(itemNode.mark), "读不到脚本（Script），脚本行可能缺少缩进");
  }
  if (script != kNoValue) {
    const YamlValue& scriptNode = document[script];
    if (scriptNode.kind != YamlValue::Kind::kNull && scriptNode.kind != YamlValue::Kind::kScalar) {
      return RefuseServerEntry(EntryLine(scriptNode.mark),
                               "脚本（Script）不是一段文字，脚本行可能缺少缩进");
    }
    const std::vector<std::string> actual = scriptNode.kind == YamlValue::Kind::kScalar
                                                ? ScriptLines(scriptNode.scalar)
                                                : std::vector<std::string>{};
    if (actual.empty()) {
      // The server reads no value as a missing one and skips the item; an empty block
      // makes its reader take the following entries as the script.
      return RefuseServerEntry(EntryLine(scriptNode.mark),
                               "脚本（Script）为空：服务器会跳过这个物品，或把文件中后面的条目"
                               "读成这段脚本；没有脚本时请清空脚本框");
    }
    if (actual != expected) {
      return RefuseServerEntry(
          EntryLine(scriptNode.mark),
          "脚本（Script）读回的内容与表单不同，脚本行可能缺少缩进（每行前至少 6 个空格）");
    }
  }
  return Status::Ok();
}

}  // namespace

// The entry's first lines: exactly one item under Body, unique keys, and Id, AegisName
// and Name as the form meant. `item` is the item's mapping.
Status CheckHead(const FormValues& values, const YamlDocument& document, size_t& item) {
  const size_t root = document.root;
  const bool rootIsMap = root != kNoValue && document[root].kind == YamlValue::Kind::kMap;
  const size_t body = rootIsMap ? Find(document, root, kServerBodyKey) : kNoValue;
  if (body == kNoValue) return RefuseServerEntry(1, "读不到 Body 下的条目");
  const YamlValue& bodyNode = document[body];
  const bool isSequence = bodyNode.kind == YamlValue::Kind::kSequence;
  if (!isSequence || bodyNode.children.size() != 1) {
    const size_t count = isSequence ? bodyNode.children.size() : 0;
    return RefuseServerEntry(EntryLine(bodyNode.mark),
                             "应为恰好一个物品，读到 " + std::to_string(count) + " 个");
  }
  item = bodyNode.children[0];
  const YamlValue& itemNode = document[item];
  if (itemNode.kind != YamlValue::Kind::kMap) {
    return RefuseServerEntry(EntryLine(itemNode.mark), "物品不是键值映射");
  }
  std::vector<Visit> visits(document.values.size(), Visit::kNotYet);
  if (Status s = CheckUniqueKeys(document, item, visits); !s) return s;

  unsigned long id = 0;
  const size_t idNode = Find(document, item, kServerIdKey);
  if (!ParseItemId(values.itemId, id)) {
    return RefuseServerEntry(EntryLine(idNode != kNoValue ? document[idNode].mark : itemNode.mark),
                             "物品ID 必须是 " + ItemIdRangeUtf8() + " 之间的十进制数字，表单为“" +
                                 CodePageToUtf8(values.itemId) + "”");
  }
  if (Status s = CheckScalar(document, item, kServerIdKey, values.itemId, "物品ID"); !s) return s;
  if (Status s = CheckServerNumber(EntryLine(document[idNode].mark), "物品ID ", kServerIdKey,
                                   values.itemId, kServerIdMax);
      !s) {
    return s;
  }
  if (Status s = CheckScalar(document, item, kServerAegisNameKey,
                             CodePageText(kAegisNamePrefix) + values.itemId, "内部名");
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
    if (Status s = CheckServerNumber(EntryLine(document[node].mark), std::string(key) + " 的值",
                                     key, text, number.max);
        !s) {
      return s;
    }
  }
  return Status::Ok();
}

Status ValidateServerEntry(const FormValues& values, std::string_view serverEntry) {
  if (Status s = CheckBlockScalars(serverEntry); !s) return s;
  return ParseAndCheck(serverEntry,
                       [&](const YamlDocument& read) { return CheckEntry(values, read); });
}

}  // namespace itemsmith
