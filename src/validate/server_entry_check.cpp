// Reads a server entry back with yaml-cpp, the YAML library the game server's item
// database loader is built on.

#include <yaml-cpp/yaml.h>

#include <set>
#include <string>
#include <vector>

#include "entries/entry_rules.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "validate/entry_validation.h"
#include "validate/validation_message.h"

namespace itemsmith {
namespace {

constexpr std::string_view kScriptMarker = "    Script: |";

// Numbers the server reads as unsigned integers; a value it cannot read makes it skip
// the whole entry.
struct NumberKey {
  const char* key;
  unsigned long max;
};
constexpr NumberKey kNumberKeys[] = {
    {"Buy", 4294967295UL},    {"Sell", 4294967295UL},   {"Weight", 4294967295UL},
    {"View", 4294967295UL},   {"Range", 65535},         {"Slots", 65535},
    {"EquipLevelMin", 65535}, {"EquipLevelMax", 65535}, {"WeaponLevel", 65535},
    {"ArmorLevel", 65535},
};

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

// yaml-cpp reads an integer with a leading zero as octal: "0123" loads as 83 and
// "0828" as no number at all. So a number is only what the form meant when yaml-cpp's
// own conversion gives its decimal value.
bool ReadsAsDecimal(const YAML::Node& node, unsigned long value) {
  unsigned long read = 0;
  return YAML::convert<unsigned long>::decode(node, read) && read == value;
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

// A key written twice in one mapping: the loader would see only one of them.
Status CheckUniqueKeys(const YAML::Node& node) {
  if (node.IsSequence()) {
    for (const auto& item : node) {
      if (Status s = CheckUniqueKeys(item); !s) return s;
    }
  }
  if (!node.IsMap()) return Status::Ok();
  std::set<std::string> seen;
  for (const auto& pair : node) {
    const std::string key = pair.first.IsScalar() ? pair.first.Scalar() : std::string();
    if (!seen.insert(key).second) {
      return Refuse(EntryLine(pair.first.Mark()), "键重复出现：", key);
    }
    if (Status s = CheckUniqueKeys(pair.second); !s) return s;
  }
  return Status::Ok();
}

Status CheckScalar(const YAML::Node& item, const char* key, const std::string& expected,
                   std::string_view what) {
  const YAML::Node node = item[key];
  if (!node || !node.IsScalar()) {
    return Refuse(EntryLine(item.Mark()), std::string(what) + "（" + key + "）缺失或不是单个值");
  }
  if (node.Scalar() != expected) {
    std::string tail = Utf8ToCodePage("读回为“") + node.Scalar() + Utf8ToCodePage("”，表单为“") +
                       expected + Utf8ToCodePage("”");
    return Refuse(EntryLine(node.Mark()), std::string(what) + "（" + key + "）", tail);
  }
  return Status::Ok();
}

Status CheckEntryNode(const FormValues& values, const YAML::Node& root) {
  if (!root.IsMap() || !root["Body"]) return Refuse(1, "读不到 Body 下的条目");
  const YAML::Node body = root["Body"];
  if (!body.IsSequence() || body.size() != 1) {
    const size_t count = body.IsSequence() ? body.size() : 0;
    return Refuse(EntryLine(body.Mark()),
                  "应为恰好一个物品，读到 " + std::to_string(count) + " 个");
  }
  const YAML::Node item = body[0];
  if (!item.IsMap()) return Refuse(EntryLine(item.Mark()), "物品不是键值映射");
  if (Status s = CheckUniqueKeys(item); !s) return s;

  unsigned long id = 0;
  const YAML::Node idNode = item["Id"];
  if (!ParseItemId(values.itemId, id)) {
    return Refuse(EntryLine(idNode ? idNode.Mark() : item.Mark()),
                  "物品ID 必须是 0 到 4294967295 之间的十进制数字，表单为“", values.itemId + "”");
  }
  if (Status s = CheckScalar(item, "Id", values.itemId, "物品ID"); !s) return s;
  if (!ReadsAsDecimal(idNode, id)) {
    return Refuse(EntryLine(idNode.Mark()), std::string("物品ID ") + std::string(kLeadingZero),
                  values.itemId + Utf8ToCodePage("”，请去掉开头的 0"));
  }
  if (Status s = CheckScalar(item, "AegisName", "qv" + values.itemId, "内部名"); !s) return s;
  if (Status s = CheckScalar(item, "Name", TrimBlanks(values.itemName), "名称"); !s) return s;

  for (const NumberKey& number : kNumberKeys) {
    const YAML::Node node = item[number.key];
    if (!node) continue;
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    if (!IsUnsignedWithin(text, number.max)) {
      return Refuse(EntryLine(node.Mark()),
                    std::string(number.key) + " 的值不是 0 到 " + std::to_string(number.max) +
                        " 之间的整数，服务器会跳过整个物品：“",
                    text + "”");
    }
    if (!ReadsAsDecimal(node, DecimalValue(text))) {
      return Refuse(EntryLine(node.Mark()),
                    std::string(number.key) + " 的值" + std::string(kLeadingZero),
                    text + Utf8ToCodePage("”，请去掉开头的 0"));
    }
  }
  if (const YAML::Node delay = item["Delay"]) {
    const YAML::Node duration = delay.IsMap() ? delay["Duration"] : YAML::Node();
    const std::string text = duration && duration.IsScalar() ? duration.Scalar() : std::string();
    if (!IsUnsignedWithin(text, 4294967295UL)) {
      return Refuse(EntryLine(delay.Mark()),
                    "Delay 的 Duration 不是非负整数，服务器会跳过整个物品：“", text + "”");
    }
    if (!ReadsAsDecimal(duration, DecimalValue(text))) {
      return Refuse(EntryLine(duration.Mark()),
                    std::string("Delay 的 Duration ") + std::string(kLeadingZero),
                    text + Utf8ToCodePage("”，请去掉开头的 0"));
    }
  }

  const std::vector<std::string> expected = ExpectedScriptLines(values.script);
  const YAML::Node script = item["Script"];
  if (!script && !expected.empty()) {
    return Refuse(EntryLine(item.Mark()), "读不到脚本（Script），脚本行可能缺少缩进");
  }
  if (script) {
    const std::vector<std::string> actual =
        script.IsScalar() ? ScriptLines(script.Scalar()) : std::vector<std::string>{};
    if (!script.IsNull() && !script.IsScalar()) {
      return Refuse(EntryLine(script.Mark()), "脚本（Script）不是一段文字，脚本行可能缺少缩进");
    }
    if (actual != expected) {
      return Refuse(
          EntryLine(script.Mark()),
          "脚本（Script）读回的内容与表单不同，脚本行可能缺少缩进（每行前至少 6 个空格）");
    }
  }
  return Status::Ok();
}

}  // namespace

Status ValidateServerEntry(const FormValues& values, std::string_view serverEntry) {
  std::string document = "Body:";
  document += serverEntry;
  try {
    const YAML::Node root = YAML::Load(document);
    return CheckEntryNode(values, root);
  } catch (const YAML::Exception& e) {
    return Refuse(EntryLine(e.mark), "YAML 解析出错：", e.msg);
  } catch (const std::exception& e) {
    return Refuse(0, "YAML 解析出错：", e.what());
  }
}

}  // namespace itemsmith
