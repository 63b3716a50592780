#include "validate/official_items_check.h"

#include <string>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "entries/not_written.h"
#include "platform/code_page.h"
#include "platform/quoted_text.h"

namespace itemsmith {

OfficialMatch MatchOfficialItem(const OfficialItems& items, std::uint32_t id,
                                std::string_view aegisName) {
  OfficialMatch match;
  match.sameId = items.FindId(id);
  if (!aegisName.empty()) {
    const OfficialItems::Found named = items.FindAegisName(aegisName);
    // The server's own item under this identifier may keep its name: that is the
    // replacement already found.
    if (named.entry != nullptr && named.entry->id != id) match.sameName = named;
  }
  return match;
}

CodePageText DescribeOfficialItem(const OfficialItems::Found& found) {
  static const CodePageText kLine = Utf8ToCodePage(" 第 ");
  static const CodePageText kAegisName = Utf8ToCodePage(" 行（AegisName: ");
  static const CodePageText kName = Utf8ToCodePage("，Name: ");
  static const CodePageText kEnd = Utf8ToCodePage("）");
  return ShownServerFilePath(*found.path) + kLine + std::to_string(found.entry->line) + kAegisName +
         QuoteFileText(found.entry->aegisName) + kName + QuoteFileText(found.entry->name) + kEnd;
}

CodePageText OfficialMatchText(const OfficialMatch& match, std::string_view itemId,
                               std::string_view aegisName, std::string_view idWordUtf8) {
  static const CodePageText kDefined = Utf8ToCodePage(" 已由服务器数据库定义：");
  static const CodePageText kAegisName = Utf8ToCodePage("内部名 ");
  static const CodePageText kUsedBy = Utf8ToCodePage(" 已被服务器数据库里的物品 ");
  static const CodePageText kUses = Utf8ToCodePage(" 使用：");
  static const CodePageText kSkipped = Utf8ToCodePage("，服务器会跳过同名的新物品");
  static const CodePageText kBetween = Utf8ToCodePage("；");
  CodePageText text;
  if (match.sameId.entry != nullptr) {
    text += Utf8ToCodePage(idWordUtf8) + std::string(itemId) + kDefined +
            DescribeOfficialItem(match.sameId);
  }
  if (match.sameName.entry != nullptr) {
    if (!text.empty()) text += kBetween;
    text += kAegisName + std::string(aegisName) + kUsedBy +
            std::to_string(match.sameName.entry->id) + kUses +
            DescribeOfficialItem(match.sameName) + kSkipped;
  }
  return text;
}

OfficialItemsCheck CheckFormAgainstOfficialItems(const OfficialItems& items,
                                                 const FormValues& values,
                                                 DuplicateIndex& targets) {
  static const CodePageText kReplaces = Utf8ToCodePage("将替换服务器数据库里的物品：");
  static const CodePageText kEnd = Utf8ToCodePage("。");
  static const CodePageText kNext = Utf8ToCodePage("下一个可用的物品ID 是 ");
  static const CodePageText kAllow = Utf8ToCodePage(
      "若确要替换服务器的物品，请在“设置…”里勾选“允许写入官方数据库已有的 Id 或 "
      "AegisName”（命令行：--replace-official）。");
  OfficialItemsCheck check;
  unsigned long parsed = 0;
  if (!ParseItemId(values.itemId, parsed)) return check;
  const auto id = static_cast<std::uint32_t>(parsed);
  const std::string aegisName = std::string(kAegisNamePrefix) + values.itemId;
  const OfficialMatch match = MatchOfficialItem(items, id, aegisName);
  if (!match.any()) return check;
  if (match.replacesOnly() && values.settings.replaceOfficialItems) {
    check.notice = Utf8ToCodePage("物品ID ") + values.itemId + " " + kReplaces +
                   DescribeOfficialItem(match.sameId) + kEnd;
    return check;
  }
  CodePageText message = OfficialMatchText(match, values.itemId, aegisName, "物品ID ") + kEnd;
  const Result<std::uint32_t> next =
      targets.NextFreeId(values.serverFilePath, values.clientFilePath, id, items.takenIds());
  if (next.ok()) message += kNext + std::to_string(next.value) + kEnd;
  if (match.replacesOnly()) message += kAllow;
  message += NotWrittenText(NotWritten::kBothFiles);
  check.refusal = Status::Fail(ToolError::kDuplicate, std::move(message));
  return check;
}

}  // namespace itemsmith
