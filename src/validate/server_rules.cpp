#include "validate/server_rules.h"

#include <optional>
#include <string>

#include "entries/entry_rules.h"
#include "model/catalogs.h"
#include "model/main_type.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "validate/server_rules_table.h"

namespace itemsmith {
namespace {

// The server's limits.
constexpr std::uint64_t kMaxSlots = 4;
constexpr size_t kMaxNameBytes = 50;

// A box's value as the server reads it: decimal digits only, at most 19 of them.
std::optional<std::uint64_t> Number(std::string_view text) {
  if (text.size() > 19) return std::nullopt;
  return ParseDecimal(text);
}

// An optional line's value when the entry writes it.
std::optional<std::uint64_t> WrittenNumber(std::string_view text) {
  return IsSet(text) ? Number(text) : std::nullopt;
}

std::optional<MainType> Type(const FormValues& v) {
  return MainTypeOfCode(CodeOf(v.mainType.text));
}
std::string SubtypeCode(const FormValues& v) {
  return Type(v) == MainType::kWeapon ? CatalogCode(v.subType.text) : std::string();
}
std::string LocationCode(const FormValues& v) { return CatalogCode(v.location.text); }

bool HasShadowLocationWithoutBeingShadowgear(const FormValues& v) {
  const std::optional<MainType> type = Type(v);
  return MainTypeHasLocation(type) && type != MainType::kShadowgear &&
         LocationCode(v).rfind("Shadow_", 0) == 0;
}

bool HasNoLocationThoughWorn(const FormValues& v) {
  return MainTypeHasLocation(Type(v)) && LocationCode(v).empty();
}

// The type the server holds once the locations are read: a worn item with a shadow
// location or no location becomes Etc.
std::optional<MainType> LoadedType(const FormValues& v) {
  if (HasShadowLocationWithoutBeingShadowgear(v) || HasNoLocationThoughWorn(v)) {
    return MainType::kEtc;
  }
  return Type(v);
}

bool IsNonStackable(const FormValues& v) {
  const std::optional<MainType> type = LoadedType(v);
  return type == MainType::kArmor || type == MainType::kWeapon || type == MainType::kShadowgear;
}

// `position` in FlagCatalog().
bool FlagChecked(const FormValues& v, size_t position) {
  return position < v.flags.size() && v.flags[position];
}

// The level line is always written for these types; an empty box writes 0.
bool LevelIsZero(std::string_view level) {
  const std::optional<std::uint64_t> value = level.empty() ? 0 : Number(level);
  return value && *value == 0;
}

// Prices as the server settles them: a missing one is derived from the other.
bool SellAllowsZenyMaking(const FormValues& v) {
  const std::optional<std::uint64_t> buy = WrittenNumber(v.buyPrice);
  const std::optional<std::uint64_t> sell = WrittenNumber(v.sellPrice);
  if (IsSet(v.buyPrice) && !buy) return false;  // unreadable: refused elsewhere
  if (IsSet(v.sellPrice) && !sell) return false;
  const double buyValue = static_cast<double>(buy ? *buy : sell ? *sell * 2 : 0);
  const double sellValue = static_cast<double>(sell ? *sell : buy ? *buy / 2 : 0);
  return buyValue / 124.0 < sellValue / 75.0;
}

const ServerRule kRules[] = {
    {"musical-male",
     [](const FormValues& v) { return SubtypeCode(v) == "Musical" && v.gender != 1; },
     "性别改为 Male", "乐器只能由男性使用"},
    {"whip-female", [](const FormValues& v) { return SubtypeCode(v) == "Whip" && v.gender != 2; },
     "性别改为 Female", "鞭子只能由女性使用"},
    {"shadow-location-not-shadowgear", HasShadowLocationWithoutBeingShadowgear, "类型改为 Etc",
     "影子装备位置只属于暗影装备（Shadowgear）"},
    {"worn-without-location", HasNoLocationThoughWorn, "类型改为 Etc", "装备类物品没有装备位置"},
    {"weapon-level-zero",
     [](const FormValues& v) {
       return LoadedType(v) == MainType::kWeapon && LevelIsZero(v.weaponLevel);
     },
     "武器等级 0 改为 1", "武器必须有武器等级"},
    {"armor-level-zero",
     [](const FormValues& v) {
       return LoadedType(v) == MainType::kArmor && LevelIsZero(v.armorLevel);
     },
     "防具等级 0 改为 1", "防具必须有防具等级"},
    {"range-not-weapon",
     [](const FormValues& v) { return IsSet(v.attackRange) && LoadedType(v) != MainType::kWeapon; },
     "攻击距离（Range）改为 0", "只有武器有攻击距离"},
    {"sell-above-buy", SellAllowsZenyMaking, "卖价（Sell）改为 1",
     "卖价高于买价×75/124，打折买入再高价卖出可以刷钱"},
    {"slots-above-4",
     [](const FormValues& v) {
       const std::optional<std::uint64_t> slots = WrittenNumber(v.slots);
       return slots && *slots > kMaxSlots;
     },
     "卡槽数（Slots）改为 4", "最多 4 个卡槽"},
    {"name-over-50-bytes",
     [](const FormValues& v) { return TrimBlanks(v.itemName).size() > kMaxNameBytes; },
     "名称（Name）截短到 50 字节以内", "名称最长 50 字节（一个汉字占 2 字节）"},
    {"equip-level-max-below-min",
     [](const FormValues& v) {
       const std::optional<std::uint64_t> low = WrittenNumber(v.equipLevelMin);
       const std::optional<std::uint64_t> high = WrittenNumber(v.equipLevelMax);
       return low && high && *high < *low;
     },
     "最高等级（EquipLevelMax）改为最低等级", "最高等级低于最低等级"},
    {"buyingstore-not-stackable",
     [](const FormValues& v) { return IsNonStackable(v) && FlagChecked(v, kBuyingStoreFlag); },
     "去掉 BuyingStore", "不能堆叠的物品（防具、武器、暗影装备）不能用于收购商店"},
    {"uniqueid-not-stackable",
     [](const FormValues& v) { return IsNonStackable(v) && FlagChecked(v, kUniqueIdFlag); },
     "去掉 UniqueId", "不能堆叠的物品（防具、武器、暗影装备）不能有 UniqueId"},
};

}  // namespace

std::span<const ServerRule> ServerRules() { return kRules; }

ServerRuleReport CheckServerRules(const FormValues& values) {
  ServerRuleReport report;
  std::string line;
  for (const ServerRule& rule : kRules) {
    if (!rule.applies(values)) continue;
    std::string text(rule.changeUtf8);
    text += "：";
    text += rule.reasonUtf8;
    if (!line.empty()) line += "；";
    line += text;
    report.warnings.push_back({rule.name, Utf8ToCodePage(text)});
  }
  if (!report.warnings.empty()) {
    report.summary = Utf8ToCodePage("注意：服务器载入这个物品时会自行改动 " +
                                    std::to_string(report.warnings.size()) + " 处——" + line + "。");
  }
  return report;
}

}  // namespace itemsmith
