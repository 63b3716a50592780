#include "entries/server_entry.h"

#include <algorithm>
#include <vector>

#include "entries/client_entry.h"
#include "entries/entry_rules.h"
#include "entries/escape_text.h"
#include "model/catalogs.h"
#include "model/text_helpers.h"

namespace itemsmith {
namespace {

constexpr std::string_view kHeaderTemplate =
    "\r\n  - Id: [ID]"
    "\r\n    AegisName: [AegiName]"
    "\r\n    Name: \"[Name]\""
    "\r\n    Type: [Typd]";
constexpr std::string_view kAegisNamePrefix = "qv";
constexpr std::string_view kPlaceholderPattern = "\\[.*?\\]";

// Optional lines: the bracketed placeholder is replaced whatever its name.
constexpr std::string_view kSubTypeLine = "\r\n    SubType: [SubType]";
constexpr std::string_view kBuyLine = "\r\n    Buy: [Buy]";
constexpr std::string_view kSellLine = "\r\n    Sell: [Sell]";
constexpr std::string_view kWeightLine = "\r\n    Weight: [Weight]";
constexpr std::string_view kRangeLine = "\r\n    Range: [Range]";
constexpr std::string_view kSlotsLine = "\r\n    Slots: [Slots]";
constexpr std::string_view kEquipLevelMinLine = "\r\n    EquipLevelMin: [EquipLevelMin]";
constexpr std::string_view kEquipLevelMaxLine = "\r\n    EquipLevelMax: [EquipLevelMax]";
constexpr std::string_view kWeaponLevelLine = "\r\n    WeaponLevel: [ArmorLevel]";
constexpr std::string_view kArmorLevelLine = "\r\n    ArmorLevel: [ArmorLevel]";
constexpr std::string_view kRefineableLine = "\r\n    Refineable: [Refineable]";
constexpr std::string_view kViewLine = "\r\n    View: [View]";
constexpr std::string_view kDelayLine = "\r\n    Delay:\r\n      Duration: [Duration]";

constexpr std::string_view kLocationHead = "\r\n    Locations:\r\n      ";
constexpr std::string_view kLocationTail = ": true";
constexpr std::string_view kScriptMarker = "    Script: |";
constexpr std::string_view kScriptPrefix = "    Script: |\r\n";
constexpr std::string_view kScriptIndent = "      ";

template <typename Entry>
std::string BuildBlock(std::string_view head, const std::vector<bool>& checked,
                       const std::vector<Entry>& catalog) {
  std::string block;
  const size_t count = std::min(checked.size(), catalog.size());
  for (size_t p = 0; p < count; ++p) {
    if (!checked[p]) continue;
    block += "\r\n      ";
    block += catalog[p].serverLine;
  }
  if (!block.empty()) block.insert(0, head);
  return block;
}

// A script typed without the marker goes under the one written here. Its lines must then
// sit deeper than the marker: a line at column 0 would end the block, and the rest of
// the file would be read as new entries. So each non-empty line that starts with fewer
// than six blanks gets six more. CR, LF and CR LF all end a line for the server's
// reader, so all three count here, and each is copied as it stands.
void AppendIndentedScript(std::string& out, std::string_view script) {
  size_t start = 0;
  while (true) {
    const size_t end = std::min(script.find_first_of("\r\n", start), script.size());
    const std::string_view line = script.substr(start, end - start);
    const size_t blanks = std::min(line.find_first_not_of(' '), line.size());
    if (!line.empty() && blanks < kScriptIndent.size()) out += kScriptIndent;
    out += line;
    if (end == script.size()) return;
    const size_t breakLength = script.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    out.append(script, end, breakLength);
    start = end + breakLength;
  }
}

// A level line is always written; an empty box (how an integer box shows 0) would give
// the server a null level.
std::string LevelOrZero(std::string_view level) {
  return level.empty() ? std::string("0") : std::string(level);
}

}  // namespace

std::string FillPlaceholder(RegexObject& regex, std::string_view templateText,
                            std::string_view value) {
  regex.Create(kPlaceholderPattern, templateText);
  return regex.ReplaceMatches(value);
}

std::string BuildFlagsBlock(const FormValues& values) {
  return BuildBlock("\r\n    Flags:", values.flags, FlagCatalog());
}

std::string BuildTradeBlock(const FormValues& values) {
  return BuildBlock("\r\n    Trade:", values.trade, TradeCatalog());
}

std::string BuildServerEntry(const FormValues& values) {
  RegexObject regex;
  const std::string typeCode = CatalogCode(values.mainType.text);

  // Plain replacements, one after the other over the whole header.
  std::string out = ReplaceAll(kHeaderTemplate, "[ID]", values.itemId);
  out = ReplaceAll(out, "[AegiName]", std::string(kAegisNamePrefix) + values.itemId);
  out = ReplaceAll(out, "[Name]", EscapeYamlString(TrimBlanks(values.itemName)));
  out = ReplaceAll(out, "[Typd]", typeCode);

  const auto optional = [&](std::string_view line, const std::string& value) {
    if (IsSet(value)) out += FillPlaceholder(regex, line, value);
  };

  if (typeCode == "Weapon") {
    out += FillPlaceholder(regex, kSubTypeLine, CatalogCode(values.subType.text));
  }
  optional(kBuyLine, values.buyPrice);
  optional(kSellLine, values.sellPrice);
  optional(kWeightLine, values.weight);
  optional(kRangeLine, values.attackRange);
  optional(kSlotsLine, values.slots);

  out += BuildJobs(values).serverBlock;

  if (values.gender == 1) out += "\r\n    Gender: Male";
  if (values.gender == 2) out += "\r\n    Gender: Female";

  if (MainTypeHasLocation(typeCode)) {
    out += kLocationHead;
    out += CatalogCode(values.location.text);
    out += kLocationTail;
  }

  optional(kEquipLevelMinLine, values.equipLevelMin);
  optional(kEquipLevelMaxLine, values.equipLevelMax);

  if (typeCode == "Weapon") {
    out += FillPlaceholder(regex, kWeaponLevelLine, LevelOrZero(values.weaponLevel));
  } else if (typeCode == "Armor") {
    out += FillPlaceholder(regex, kArmorLevelLine, LevelOrZero(values.armorLevel));
  }

  out += FillPlaceholder(regex, kRefineableLine, values.refineable ? "true" : "false");
  optional(kViewLine, values.view);
  out += BuildFlagsBlock(values);
  optional(kDelayLine, values.useDelay);
  out += BuildTradeBlock(values);

  // A script that holds the marker is the user's own block, copied as typed.
  out += "\r\n";
  if (FindText(values.script, kScriptMarker) == std::string_view::npos) {
    out += kScriptPrefix;
    AppendIndentedScript(out, values.script);
  } else {
    out += values.script;
  }
  return out;
}

}  // namespace itemsmith
