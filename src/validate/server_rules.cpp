/*
 * Tells, for a form's values, which corrections the game server will make by itself when it loads
 * the item. Each row of kRules pairs a short name with a predicate over FormValues and a change
 * and reason text. CheckServerRules walks the rows in table order and turns each row that applies
 * into a warning and a part of one summary line. The predicates share helpers that read boxes the
 * way the server would: decimal digits only, prices capped to MAX_ZENY, and the type the server
 * holds after reading the locations.
 */
#include "validate/server_rules.h"

#include <algorithm>
#include <optional>
#include <string>

#include "entries/entry_rules.h"
#include "model/catalogs.h"
#include "model/main_type.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "validate/server_limits.h"
#include "validate/server_rules_table.h"

namespace itemsmith {
namespace {

// A box's value as the server reads it: decimal digits only, at most 19 of them.
std::optional<std::uint64_t> Number(std::string_view text) {
  // Rejecting more than 19 characters keeps any accepted value within 64 bits: the largest
  // 19-digit number, 9999999999999999999, is below 2^64.
  if (text.size() > 19) return std::nullopt;
  return ParseDecimal(text);
}

// An optional line's value when the entry writes it.
std::optional<std::uint64_t> WrittenNumber(std::string_view text) {
  // An unset box gives nullopt just as unreadable text does, so callers that must tell the two
  // apart test IsSet first, as SellAllowsZenyMaking does.
  return IsSet(text) ? Number(text) : std::nullopt;
}

std::optional<MainType> Type(const FormValues& v) {
  return MainTypeOfCode(CodeOf(v.mainType.text));
}
std::string SubtypeCode(const FormValues& v) {
  // Empty for every type but Weapon, so the Musical and Whip rows can only fire for weapons.
  return Type(v) == MainType::kWeapon ? CatalogCode(v.subType.text) : std::string();
}
std::string LocationCode(const FormValues& v) { return CatalogCode(v.location.text); }

bool HasShadowLocationWithoutBeingShadowgear(const FormValues& v) {
  const std::optional<MainType> type = Type(v);
  // rfind with position 0 is a prefix test: it matches a location code only when it begins with
  // "Shadow_".
  return MainTypeHasLocation(type) && type != MainType::kShadowgear &&
         LocationCode(v).rfind("Shadow_", 0) == 0;
}

bool HasNoLocationThoughWorn(const FormValues& v) {
  return MainTypeHasLocation(Type(v)) && LocationCode(v).empty();
}

// The type the server holds once the locations are read: a worn item with a shadow
// location or no location becomes Etc.
std::optional<MainType> LoadedType(const FormValues& v) {
  // Later rows use this type rather than the form's. A worn item turned into Etc here no longer
  // triggers the weapon or armor level rows, the Range row's weapon exception, or the
  // not-stackable flag rows.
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
  // A position past the end of the flag list counts as unchecked rather than being read out of
  // bounds.
  return position < v.flags.size() && v.flags[position];
}

// The level line is always written for these types; an empty box writes 0.
bool LevelIsZero(std::string_view level) {
  // Text that Number cannot read gives false, so only a real 0 or an empty box triggers the
  // zero-level rows.
  const std::optional<std::uint64_t> value = level.empty() ? 0 : Number(level);
  return value && *value == 0;
}

// A price as the server keeps it: capped to MAX_ZENY.
std::optional<std::uint64_t> Price(std::string_view text) {
  const std::optional<std::uint64_t> price = WrittenNumber(text);
  // A written 3000000000 is kept as 2147483647, the same value the server holds after its cap.
  return price ? std::optional(std::min(*price, kServerMaxZeny)) : std::nullopt;
}

// Prices as the server settles them: a missing one is derived from the other.
bool SellAllowsZenyMaking(const FormValues& v) {
  const std::optional<std::uint64_t> buy = Price(v.buyPrice);
  const std::optional<std::uint64_t> sell = Price(v.sellPrice);
  if (IsSet(v.buyPrice) && !buy) return false;  // unreadable: refused elsewhere
  if (IsSet(v.sellPrice) && !sell) return false;
  // A missing Buy becomes twice Sell and a missing Sell becomes half of Buy, using integer
  // division. With only one price written, the test below comes out false (b/124 < (b/2)/75 never
  // holds), so the rule fires only when both prices are written.
  const double buyValue = static_cast<double>(buy ? *buy : sell ? *sell * 2 : 0);
  const double sellValue = static_cast<double>(sell ? *sell : buy ? *buy / 2 : 0);
  // Example: Buy 124 and Sell 76 give 1 < 1.013, so true. Buy 124 and Sell 75 give 1 < 1, so
  // false.
  return buyValue / 124.0 < sellValue / 75.0;
}

// A written value above `limit` (the entry's read-back refuses values beyond the key's
// width, so these are what the server reads).
bool Above(std::string_view text, std::uint64_t limit) {
  const std::optional<std::uint64_t> value = WrittenNumber(text);
  // An unset or unreadable value is never above the limit.
  return value && *value > limit;
}

// A level line the type writes, above the edition's maximum: the server sets it to 0,
// and then, for a weapon or armor, to 1.
bool WeaponLevelAbove(const FormValues& v, ServerEdition edition) {
  // The edition test makes only one of each pair of rows (Renewal or Pre-Renewal) able to fire,
  // matching the edition in the settings.
  return v.settings.edition == edition && LoadedType(v) == MainType::kWeapon &&
         Above(v.weaponLevel, ServerMaxWeaponLevel(edition));
}
bool ArmorLevelAbove(const FormValues& v, ServerEdition edition) {
  return v.settings.edition == edition && LoadedType(v) == MainType::kArmor &&
         Above(v.armorLevel, ServerMaxArmorLevel(edition));
}

// The name's first kServerNameBytesKept bytes end inside a double-byte character.
bool NameCutSplitsCharacter(const FormValues& v) {
  const std::string name = TrimBlanks(v.itemName);
  size_t i = 0;
  while (i < kServerNameBytesKept && i < name.size()) i += CharLengthAt(name, i);
  // Needs the name to be longer than the kept bytes; a short name whose last character overruns is
  // not cut at all.
  return name.size() > kServerNameBytesKept && i > kServerNameBytesKept;
}
bool NameIsCut(const FormValues& v) { return TrimBlanks(v.itemName).size() > kServerNameBytesKept; }

const ServerRule kRules[] = {
    {"musical-male",
     [](const FormValues& v) { return SubtypeCode(v) == "Musical" && v.gender != 1; },
     "性别改为 Male", "乐器只能由男性使用"},
    {"whip-female", [](const FormValues& v) { return SubtypeCode(v) == "Whip" && v.gender != 2; },
     "性别改为 Female", "鞭子只能由女性使用"},
    {"shadow-location-not-shadowgear", HasShadowLocationWithoutBeingShadowgear, "类型改为 Etc",
     "影子装备位置只属于暗影装备（Shadowgear）"},
    {"worn-without-location", HasNoLocationThoughWorn, "类型改为 Etc", "装备类物品没有装备位置"},
    {"weapon-level-above-5",
     [](const FormValues& v) { return WeaponLevelAbove(v, ServerEdition::kRenewal); },
     "武器等级（WeaponLevel）改为 1",
     "Renewal 服务器的武器等级最高 5（MAX_WEAPON_LEVEL），超出时先改为 0，"
     "载入结束时没有武器等级的武器再改为 1"},
    {"weapon-level-above-4",
     [](const FormValues& v) { return WeaponLevelAbove(v, ServerEdition::kPreRenewal); },
     "武器等级（WeaponLevel）改为 1",
     "Pre-Renewal 服务器的武器等级最高 4（MAX_WEAPON_LEVEL），超出时先改为 0，"
     "载入结束时没有武器等级的武器再改为 1"},
    {"armor-level-above-2",
     [](const FormValues& v) { return ArmorLevelAbove(v, ServerEdition::kRenewal); },
     "防具等级（ArmorLevel）改为 1",
     "Renewal 服务器的防具等级最高 2（MAX_ARMOR_LEVEL），超出时先改为 0，"
     "载入结束时没有防具等级的防具再改为 1"},
    {"armor-level-above-1",
     [](const FormValues& v) { return ArmorLevelAbove(v, ServerEdition::kPreRenewal); },
     "防具等级（ArmorLevel）改为 1",
     "Pre-Renewal 服务器的防具等级最高 1（MAX_ARMOR_LEVEL），超出时先改为 0，"
     "载入结束时没有防具等级的防具再改为 1"},
    {"weapon-level-zero",
     [](const FormValues& v) {
       // Uses the loaded type, so a weapon that became Etc because of its location is not warned
       // about here.
       return LoadedType(v) == MainType::kWeapon && LevelIsZero(v.weaponLevel);
     },
     "武器等级 0 改为 1", "武器必须有武器等级"},
    {"armor-level-zero",
     [](const FormValues& v) {
       return LoadedType(v) == MainType::kArmor && LevelIsZero(v.armorLevel);
     },
     "防具等级 0 改为 1", "防具必须有防具等级"},
    {"buy-above-max-zeny", [](const FormValues& v) { return Above(v.buyPrice, kServerMaxZeny); },
     "买价（Buy）改为 2147483647", "超过服务器的金额上限 MAX_ZENY（2147483647）"},
    {"sell-above-max-zeny", [](const FormValues& v) { return Above(v.sellPrice, kServerMaxZeny); },
     "卖价（Sell）改为 2147483647", "超过服务器的金额上限 MAX_ZENY（2147483647）"},
    {"range-above-area-size",
     [](const FormValues& v) { return Above(v.attackRange, kServerAreaSize); },
     "攻击距离（Range）改为 14",
     "超过服务器的 AREA_SIZE（battle_athena.conf 的 area_size，默认 "
     "14；管理员改过时以那个值为准）"},
    {"range-not-weapon",
     [](const FormValues& v) { return IsSet(v.attackRange) && LoadedType(v) != MainType::kWeapon; },
     "攻击距离（Range）改为 0", "只有武器有攻击距离"},
    {"sell-above-buy", SellAllowsZenyMaking, "卖价（Sell）改为 1",
     "卖价高于买价×75/124，打折买入再高价卖出可以刷钱"},
    {"slots-above-4",
     [](const FormValues& v) {
       // Unset or unreadable Slots never trigger the row.
       const std::optional<std::uint64_t> slots = WrittenNumber(v.slots);
       return slots && *slots > kServerMaxSlots;
     },
     "卡槽数（Slots）改为 4", "最多 4 个卡槽"},
    {"name-over-49-bytes",
     [](const FormValues& v) { return NameIsCut(v) && !NameCutSplitsCharacter(v); },
     "名称（Name）只保留前 49 字节",
     "服务器的名称最长 49 字节（ITEM_NAME_LENGTH 为 50，含结尾的 0；一个汉字占 2 字节）"},
    {"name-over-49-bytes-splits-character",
     [](const FormValues& v) { return NameIsCut(v) && NameCutSplitsCharacter(v); },
     "名称（Name）只保留前 49 字节，最后一个汉字被切开，只留下它的前半个字节",
     "服务器的名称最长 49 字节（ITEM_NAME_LENGTH 为 50，含结尾的 0；一个汉字占 2 字节），"
     "半个汉字在游戏中显示为乱码"},
    {"equip-level-min-above-275",
     [](const FormValues& v) { return Above(v.equipLevelMin, kServerMaxLevel); },
     "最低等级（EquipLevelMin）改为 275", "超过服务器的最高等级 MAX_LEVEL（275）"},
    {"equip-level-max-below-min",
     [](const FormValues& v) {
       const std::optional<std::uint64_t> low = WrittenNumber(v.equipLevelMin);
       const std::optional<std::uint64_t> high = WrittenNumber(v.equipLevelMax);
       // Compares against Min after the server's MAX_LEVEL cap. With Min 300 and Max 280, 280 <
       // 275 is false, so this row does not fire; only the two above-275 rows do.
       return low && high && *high < std::min(*low, kServerMaxLevel);
     },
     "最高等级（EquipLevelMax）改为最低等级", "最高等级低于最低等级"},
    {"equip-level-max-above-275",
     [](const FormValues& v) { return Above(v.equipLevelMax, kServerMaxLevel); },
     "最高等级（EquipLevelMax）改为 275", "超过服务器的最高等级 MAX_LEVEL（275）"},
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
  // The warnings and the summary keep table order, so rows placed earlier are listed first.
  for (const ServerRule& rule : kRules) {
    if (!rule.applies(values)) continue;
    std::string text(rule.changeUtf8);
    text += "：";
    text += rule.reasonUtf8;
    // Parts are joined with "；" only between rules, so a single rule gives no separator.
    if (!line.empty()) line += "；";
    line += text;
    report.warnings.push_back({rule.name, Utf8Text(text)});
  }
  // The summary stays empty when no rule applies, and the caller adds no notice in that case.
  if (!report.warnings.empty()) {
    // The count is the number of rows that applied, one per warning.
    report.summary = Utf8Text("注意：服务器载入这个物品时会自行改动 " +
                              std::to_string(report.warnings.size()) + " 处——" + line + "。");
  }
  return report;
}

}  // namespace itemsmith
