#pragma once

// An item about to be written, held against the items of the server's own databases
// (validate/server_database.h). The same identifier replaces the server's item, which
// breaks whatever names that item's old internal name (drops, groups, scripts): refused
// unless the settings allow replacing. An internal name the server's items already use
// for another identifier makes the server skip the new entry: always refused.

#include <cstdint>
#include <string_view>

#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"
#include "validate/duplicate_index.h"
#include "validate/server_database.h"

namespace itemsmith {

struct OfficialMatch {
  OfficialItems::Found sameId;    // the item the write would replace
  OfficialItems::Found sameName;  // an item of another identifier with the same name
  bool replacesOnly() const { return sameId.entry != nullptr && sameName.entry == nullptr; }
  bool any() const { return sameId.entry != nullptr || sameName.entry != nullptr; }
};

OfficialMatch MatchOfficialItem(const OfficialItems& items, std::uint32_t id,
                                std::string_view aegisName);

// "<path> 第 L 行（AegisName: X，Name: Y）": where a server item is and what it is called.
Utf8Text DescribeOfficialItem(const OfficialItems::Found& found);

// The findings for one item, joined by "；", without an end: "物品ID 5010 已由服务器数据库
// 定义：…". `itemId` and `aegisName` are code-page text; `idWord` is the word the
// caller's messages use for an identifier.
Utf8Text OfficialMatchText(const OfficialMatch& match, std::string_view itemId,
                           std::string_view aegisName, std::string_view idWordUtf8);

struct OfficialItemsCheck {
  Status refusal;   // not ok: neither file may be written
  Utf8Text notice;  // the server's item the write replaces, when the settings allow it
};

// For one insert from the form. The refusal names the file, the line and the item,
// and the next identifier free in the target files and the server's files alike
// (looked up through `targets`). An identifier that is no number passes: its own
// check refuses it.
OfficialItemsCheck CheckFormAgainstOfficialItems(const OfficialItems& items,
                                                 const FormValues& values, DuplicateIndex& targets);

}  // namespace itemsmith
