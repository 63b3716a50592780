#pragma once

// The item's main type, the one fact both entries and the server's rules decide by. The
// main-type list offers the types in the order declared here; an entry reads its type
// back from the selected item's code.

#include <optional>
#include <span>
#include <string_view>

namespace itemsmith {

enum class MainType { kArmor, kWeapon, kCard, kShadowgear, kHealing, kEtc, kDelayconsume, kUsable };

struct MainTypeInfo {
  MainType type;
  std::string_view code;       // the server entry's Type value
  std::string_view labelUtf8;  // shown in the list and in the client description
};

// Every main type, in list order.
std::span<const MainTypeInfo> MainTypes();

// The type at a position of the main-type list; none outside it (including -1).
std::optional<MainType> MainTypeAt(int position);

// The type whose code is exactly `code`; none for any other text.
std::optional<MainType> MainTypeOfCode(std::string_view code);

// Types whose items are worn somewhere, so both entries name a location and the form
// offers a location list.
bool MainTypeHasLocation(std::optional<MainType> type);

}  // namespace itemsmith
