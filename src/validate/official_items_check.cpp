/*
 * Holds one form item against the server's own items. MatchOfficialItem looks up the identifier
 * and the internal name. OfficialMatchText and DescribeOfficialItem turn the hits into one message
 * that names each server item's file, line and names. CheckFormAgainstOfficialItems then chooses
 * between a notice and a refusal; the refusal also proposes the next free identifier found through
 * `targets`.
 */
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

Utf8Text DescribeOfficialItem(const OfficialItems::Found& found) {
  // Both pointers of `found` are followed, so it must come from a successful lookup.
  return ShownServerFilePath(*found.path) + " 第 " + std::to_string(found.entry->line) +
         " 行（AegisName: " + QuoteFileText(found.entry->aegisName) +
         "，Name: " + QuoteFileText(found.entry->name) + "）";
}

Utf8Text OfficialMatchText(const OfficialMatch& match, std::string_view itemId,
                           std::string_view aegisName, std::string_view idWordUtf8) {
  Utf8Text text;
  if (match.sameId.entry != nullptr) {
    text += Utf8Text(idWordUtf8) + CodePageToUtf8(itemId) + " 已由服务器数据库定义：" +
            DescribeOfficialItem(match.sameId);
  }
  if (match.sameName.entry != nullptr) {
    if (!text.empty()) text += "；";
    text += "内部名 " + CodePageToUtf8(aegisName) + " 已被服务器数据库里的物品 " +
            std::to_string(match.sameName.entry->id) + " 使用：" +
            DescribeOfficialItem(match.sameName) + "，服务器会跳过同名的新物品";
  }
  return text;
}

OfficialItemsCheck CheckFormAgainstOfficialItems(const OfficialItems& items,
                                                 const FormValues& values,
                                                 DuplicateIndex& targets) {
  static constexpr std::string_view kAllow =
      "若确要替换服务器的物品，请在“设置…”里勾选“允许写入官方数据库已有的 Id 或 "
      "AegisName”（命令行：--replace-official）。";
  OfficialItemsCheck check;
  unsigned long parsed = 0;
  if (!ParseItemId(values.itemId, parsed)) return check;
  const auto id = static_cast<std::uint32_t>(parsed);
  // The internal name this tool writes for the item: kAegisNamePrefix followed by the identifier
  // as typed.
  const CodePageText aegisName = CodePageText(kAegisNamePrefix) + values.itemId;
  const OfficialMatch match = MatchOfficialItem(items, id, aegisName);
  if (!match.any()) return check;
  // The one case that passes, with a notice: the identifier is the server's, no other server item
  // has the name, and replacing is allowed. A name clash always refuses.
  if (match.replacesOnly() && values.settings.replaceOfficialItems) {
    check.notice = "物品ID " + CodePageToUtf8(values.itemId) + " 将替换服务器数据库里的物品：" +
                   DescribeOfficialItem(match.sameId) + "。";
    return check;
  }
  Utf8Text message = OfficialMatchText(match, values.itemId, aegisName, "物品ID ") + "。";
  const Result<std::uint32_t> next =
      targets.NextFreeId(values.serverFilePath, values.clientFilePath, id, items.takenIds());
  // A failed lookup only leaves the suggestion out; the refusal stands.
  if (next.ok()) message += "下一个可用的物品ID 是 " + std::to_string(next.value) + "。";
  // The setting is suggested only when replacing is the whole problem, since it cannot lift a name
  // clash.
  if (match.replacesOnly()) message += kAllow;
  message += NotWrittenText(NotWritten::kBothFiles);
  check.refusal = Status::Fail(ToolError::kDuplicate, std::move(message));
  return check;
}

}  // namespace itemsmith
