#pragma once

// The fixed texts of the two item formats. The builders write them, the read-back checks
// and the batch's fast path look for them, and the duplicate index reads existing files
// by them: one definition each keeps all of these in step.

#include <string_view>

#include "model/tool_settings.h"

namespace itemsmith {

// The server entry's internal name: this prefix, then the item's identifier.
inline constexpr std::string_view kAegisNamePrefix = "qv";

// The line that opens the server entry's script block. A script box that already holds
// it is the user's own block, written as typed.
inline constexpr std::string_view kScriptMarker = "    Script: |";

// Where server entry lines start, up to their value. The identifier opens the item's
// sequence entry; every other key sits under it.
inline constexpr std::string_view kServerIdLine = "\r\n  - Id: ";
inline constexpr std::string_view kServerAegisNameLine = "\r\n    AegisName: ";
inline constexpr std::string_view kServerNameLine = "\r\n    Name: ";
inline constexpr std::string_view kServerTypeLine = "\r\n    Type: ";
inline constexpr std::string_view kServerSubTypeLine = "\r\n    SubType: ";
inline constexpr std::string_view kServerBuyLine = "\r\n    Buy: ";
inline constexpr std::string_view kServerSellLine = "\r\n    Sell: ";
inline constexpr std::string_view kServerWeightLine = "\r\n    Weight: ";
inline constexpr std::string_view kServerRangeLine = "\r\n    Range: ";
inline constexpr std::string_view kServerSlotsLine = "\r\n    Slots: ";
inline constexpr std::string_view kServerEquipLevelMinLine = "\r\n    EquipLevelMin: ";
inline constexpr std::string_view kServerEquipLevelMaxLine = "\r\n    EquipLevelMax: ";
inline constexpr std::string_view kServerWeaponLevelLine = "\r\n    WeaponLevel: ";
inline constexpr std::string_view kServerArmorLevelLine = "\r\n    ArmorLevel: ";
inline constexpr std::string_view kServerRefineableLine = "\r\n    Refineable: ";
inline constexpr std::string_view kServerViewLine = "\r\n    View: ";
// The delay is a mapping of one key, its duration on the next line.
inline constexpr std::string_view kServerDelayLine = "\r\n    Delay:";
inline constexpr std::string_view kServerDurationLine = "\r\n      Duration: ";

// The key a line start names: "\r\n    Buy: " names "Buy".
constexpr std::string_view ServerKeyName(std::string_view line) {
  const size_t begin = line.find_first_not_of("\r\n -");
  return line.substr(begin, line.find(':', begin) - begin);
}

inline constexpr std::string_view kServerIdKey = ServerKeyName(kServerIdLine);
inline constexpr std::string_view kServerAegisNameKey = ServerKeyName(kServerAegisNameLine);
inline constexpr std::string_view kServerNameKey = ServerKeyName(kServerNameLine);
inline constexpr std::string_view kServerDelayKey = ServerKeyName(kServerDelayLine);
inline constexpr std::string_view kServerDurationKey = ServerKeyName(kServerDurationLine);
inline constexpr std::string_view kServerScriptKey = ServerKeyName(kScriptMarker);

// The top-level key under which the server file holds its entries.
inline constexpr std::string_view kServerBodyLine = "Body:";
inline constexpr std::string_view kServerBodyKey = ServerKeyName(kServerBodyLine);

// The server reads these keys as unsigned integers up to `max`; a value it cannot read
// makes it skip the whole entry. Listed in the order the check reports them.
struct ServerNumberKey {
  std::string_view line;
  unsigned long max;
};
inline constexpr unsigned long kServerMax32 = 4294967295UL;
inline constexpr unsigned long kServerMax16 = 65535;
// The item's identifier is the server's 32-bit unsigned item id; 0 stands for no item.
inline constexpr unsigned long kServerIdMin = 1;
inline constexpr unsigned long kServerIdMax = kServerMax32;
// The server also keeps its items in a table indexed by identifier, one 16-byte slot
// for every identifier up to the highest it loads (rAthena, src/common/database.hpp,
// TypesafeCachedYamlDatabase::loadingFinished). Building it, it reserves twice the
// highest identifier, then copies the table down to one slot each: 48 bytes per
// identifier at the peak, 16 once loaded. Id 100000000 costs it 4.8 GB at the peak.
inline constexpr unsigned long kServerIdTableBytesPeak = 48;
inline constexpr unsigned long kServerIdTableBytesKept = 16;
// From here the table costs the server memory worth a notice (480 MB at the peak).
inline constexpr unsigned long kServerIdCostlyFrom = 10000000;
// From here the first reservation alone is 32 GiB (32 bytes per identifier): the
// server fails it and stops with std::bad_alloc, so such identifiers are refused.
// 2147483647 and 4294967295 ask for 64 and 128 GiB.
inline constexpr unsigned long kServerIdAbortsFrom = 1073741824;
inline constexpr ServerNumberKey kServerNumberKeys[] = {
    {kServerBuyLine, kServerMax32},           {kServerSellLine, kServerMax32},
    {kServerWeightLine, kServerMax32},        {kServerViewLine, kServerMax32},
    {kServerRangeLine, kServerMax16},         {kServerSlotsLine, kServerMax16},
    {kServerEquipLevelMinLine, kServerMax16}, {kServerEquipLevelMaxLine, kServerMax16},
    {kServerWeaponLevelLine, kServerMax16},   {kServerArmorLevelLine, kServerMax16},
};
// The delay's duration is read the same way.
inline constexpr unsigned long kServerDurationMax = kServerMax32;

// The client record opens as "[<identifier>] = {": these around the identifier. A reader
// takes each blank in them for any run of blanks, none included.
inline constexpr std::string_view kClientRecordKeyOpen = "[";
inline constexpr std::string_view kClientRecordKeyClose = "] = {";

// The client record's two display-name fields. The form has always written them as
// "...DiSPlayName"; the client's loaders read "...DisplayName", and Lua keys are
// case-sensitive. Which pair a record gets follows the setting and the target table
// (entries/client_key_spelling.h); `kFollowFile` left unresolved keeps the form's.
struct ClientNameFields {
  std::string_view unidentified;
  std::string_view identified;
};
inline constexpr ClientNameFields kClientFormNameFields{"unidentifiedDiSPlayName",
                                                        "identifiedDiSPlayName"};
inline constexpr ClientNameFields kClientDisplayNameFields{"unidentifiedDisplayName",
                                                           "identifiedDisplayName"};
constexpr const ClientNameFields& ClientNameFieldsFor(ClientKeySpelling spelling) {
  return spelling == ClientKeySpelling::kDisplayName ? kClientDisplayNameFields
                                                     : kClientFormNameFields;
}

// The client record's other fields, as the client's item table names them.
inline constexpr std::string_view kClientUnidentifiedResourceField = "unidentifiedResourceName";
inline constexpr std::string_view kClientUnidentifiedDescriptionField =
    "unidentifiedDescriptionName";
inline constexpr std::string_view kClientIdentifiedResourceField = "identifiedResourceName";
inline constexpr std::string_view kClientIdentifiedDescriptionField = "identifiedDescriptionName";
inline constexpr std::string_view kClientSlotCountField = "slotCount";
inline constexpr std::string_view kClientClassNumField = "ClassNum";

}  // namespace itemsmith
