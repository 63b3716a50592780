#pragma once

// The limits the game server (rAthena's map server) applies to an item entry as it
// loads it, from its item database loader (src/map/itemdb.cpp, ItemDatabase::
// parseBodyNode and loadingFinished) and the constants it uses (src/common/mmo.hpp,
// src/map/map.hpp). The server rules and the number checks name them. Internal to
// validate/.

#include <cstdint>

#include "model/tool_settings.h"

namespace itemsmith {

// Buy and Sell above MAX_ZENY (INT_MAX) are capped to it.
inline constexpr std::uint64_t kServerMaxZeny = 2147483647;
// Range above AREA_SIZE (battle_config.area_size, 14 unless the admin changed it) is
// capped to it.
inline constexpr std::uint64_t kServerAreaSize = 14;
// EquipLevelMin and EquipLevelMax above MAX_LEVEL are capped to it.
inline constexpr std::uint64_t kServerMaxLevel = 275;
// Slots above MAX_SLOTS are capped to it.
inline constexpr std::uint64_t kServerMaxSlots = 4;
// Names are kept in ITEM_NAME_LENGTH (50) bytes with the terminating zero: 49 bytes.
inline constexpr std::uint64_t kServerNameBytesKept = 49;

// WeaponLevel above MAX_WEAPON_LEVEL and ArmorLevel above MAX_ARMOR_LEVEL are set to 0
// (and a weapon or armor of level 0 then to 1). Renewal servers allow higher levels.
constexpr std::uint64_t ServerMaxWeaponLevel(ServerEdition edition) {
  return edition == ServerEdition::kRenewal ? 5 : 4;
}
constexpr std::uint64_t ServerMaxArmorLevel(ServerEdition edition) {
  return edition == ServerEdition::kRenewal ? 2 : 1;
}

}  // namespace itemsmith
