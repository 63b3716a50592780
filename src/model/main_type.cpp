/*
 * Holds the main types in list order, each with its server code and shown label, and answers
 * lookups by list position or by exact code.
 */
#include "model/main_type.h"

namespace itemsmith {
namespace {

constexpr MainTypeInfo kMainTypes[] = {
    {MainType::kArmor, "Armor", "防具"},
    {MainType::kWeapon, "Weapon", "武器"},
    {MainType::kCard, "Card", "卡片"},
    {MainType::kShadowgear, "Shadowgear", "暗影装备"},
    {MainType::kHealing, "Healing", "恢复"},
    {MainType::kEtc, "Etc", "其他"},
    {MainType::kDelayconsume, "Delayconsume", "延迟消耗"},
    {MainType::kUsable, "Usable", "可用"},
};

}  // namespace

std::span<const MainTypeInfo> MainTypes() { return kMainTypes; }

std::optional<MainType> MainTypeAt(int position) {
  // Both -1 and positions past the end of the table give none.
  if (position < 0 || static_cast<size_t>(position) >= std::size(kMainTypes)) return std::nullopt;
  return kMainTypes[position].type;
}

std::optional<MainType> MainTypeOfCode(std::string_view code) {
  for (const MainTypeInfo& info : kMainTypes) {
    // Exact, case-sensitive comparison with no trimming; the first match wins.
    if (info.code == code) return info.type;
  }
  return std::nullopt;
}

bool MainTypeHasLocation(std::optional<MainType> type) {
  // Compares the optional directly, so an empty type has no location.
  return type == MainType::kCard || type == MainType::kShadowgear || type == MainType::kArmor ||
         type == MainType::kWeapon;
}

}  // namespace itemsmith
