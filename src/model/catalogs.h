#pragma once

// The fixed catalogs behind the drop-down lists and check lists, in list order, as
// byte strings in the tool's code page. A catalog item is "code|label".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

using Catalog = std::vector<CodePageText>;

const Catalog& MainTypeCatalog();  // 8 items
const Catalog& GenderCatalog();    // "不限", "男", "女"

// Jobs, flags and trade restrictions: what the check list shows, and what a checked
// item produces.
struct JobEntry {
  CodePageText listLabel;         // shown in the check list
  CodePageText serverKey;         // e.g. "Novice"; empty for "all jobs"
  CodePageText descriptionLabel;  // shown in the client description; empty for "all jobs"
};
const std::vector<JobEntry>& JobCatalog();  // 24 items, position 0 = all jobs

struct CheckEntry {
  CodePageText listLabel;   // shown in the check list
  CodePageText serverLine;  // e.g. "BuyingStore: true"
};
const std::vector<CheckEntry>& FlagCatalog();   // 7 items
const std::vector<CheckEntry>& TradeCatalog();  // 9 items

// Positions in FlagCatalog() of the flags the server's rules ask about by name.
inline constexpr size_t kBuyingStoreFlag = 0;
inline constexpr size_t kUniqueIdFlag = 3;

// Code: text before the first "|"; label: text after the last "|". Both empty when
// the item has no "|".
CodePageText CatalogCode(std::string_view item);
CodePageText CatalogLabel(std::string_view item);

// The lists offered for a main-type selection index; empty for an index without one
// (including -1). Only a weapon has subtypes: its 22 kinds.
const Catalog& SubtypeCatalogFor(int mainTypeIndex);
const Catalog& LocationCatalogFor(int mainTypeIndex);

}  // namespace itemsmith
