#include "entries/server_entry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "entries/client_entry.h"
#include "entries/entry_rules.h"
#include "entries/escape_text.h"
#include "entries/item_format.h"
#include "entries/template_fill.h"
#include "extract/regex_object.h"
#include "model/catalogs.h"
#include "model/main_type.h"
#include "model/text_helpers.h"

namespace itemsmith {
namespace {

constexpr std::string_view kPlaceholderPattern = "\\[.*?\\]";
constexpr std::string_view kScriptIndent = "      ";

std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// Plain replacements, one after the other over the whole header.
const ChainedTemplate& HeaderTemplate() {
  static const ChainedTemplate header(
      Joined({kServerIdLine, "[ID]", kServerAegisNameLine, "[AegiName]", kServerNameLine,
              "\"[Name]\"", kServerTypeLine, "[Typd]"}),
      {CodePageText("[ID]"), CodePageText("[AegiName]"), CodePageText("[Name]"),
       CodePageText("[Typd]")});
  return header;
}

// What the rows read, worked out once per entry.
struct EntryInputs {
  const FormValues& values;
  const JobTexts& jobs;
  std::string_view typeCode;
  std::optional<MainType> type;  // the one `typeCode` names
  std::string flagsBlock;
  std::string tradeBlock;
};

using Getter = std::string_view (*)(const EntryInputs&);
using Condition = bool (*)(const EntryInputs&);

enum class Write {
  kFilled,  // `text` is a line template: its bracketed placeholder takes the value
  kPlain,   // `text` as is, then the value (if any) as is
};

// One line or block of the entry, in the order written, when `when` holds. Its text is
// the parts joined: a line start, then the placeholder or more fixed text.
struct ServerRow {
  Write write;
  std::array<std::string_view, 3> text;
  Getter value;
  Condition when;
};

constexpr std::array<std::string_view, 3> Parts(std::string_view first = {},
                                                std::string_view second = {},
                                                std::string_view third = {}) {
  return {first, second, third};
}

template <CodePageText FormValues::*field>
std::string_view Field(const EntryInputs& in) {
  return in.values.*field;
}

template <CodePageText FormValues::*field>
bool FieldSet(const EntryInputs& in) {
  return IsSet(in.values.*field);
}

bool Always(const EntryInputs&) { return true; }
bool IsWeapon(const EntryInputs& in) { return in.type == MainType::kWeapon; }
bool IsArmor(const EntryInputs& in) { return in.type == MainType::kArmor; }
bool HasLocation(const EntryInputs& in) { return MainTypeHasLocation(in.type); }
bool IsMale(const EntryInputs& in) { return in.values.gender == 1; }
bool IsFemale(const EntryInputs& in) { return in.values.gender == 2; }

std::string_view SubtypeCode(const EntryInputs& in) { return CodeOf(in.values.subType.text); }
std::string_view LocationCode(const EntryInputs& in) { return CodeOf(in.values.location.text); }
std::string_view JobBlock(const EntryInputs& in) { return in.jobs.serverBlock; }
std::string_view FlagsBlock(const EntryInputs& in) { return in.flagsBlock; }
std::string_view TradeBlock(const EntryInputs& in) { return in.tradeBlock; }
std::string_view Refineable(const EntryInputs& in) {
  return in.values.refineable ? "true" : "false";
}

// A level line is always written; an empty box (how an integer box shows 0) would give
// the server a null level.
std::string_view LevelOrZero(std::string_view level) { return level.empty() ? "0" : level; }
std::string_view WeaponLevel(const EntryInputs& in) { return LevelOrZero(in.values.weaponLevel); }
std::string_view ArmorLevel(const EntryInputs& in) { return LevelOrZero(in.values.armorLevel); }

// Everything after the header. The placeholder's name does not matter: whatever stands
// between the brackets is replaced (the weapon-level line carries "[ArmorLevel]").
constexpr ServerRow kRows[] = {
    {Write::kFilled, Parts(kServerSubTypeLine, "[SubType]"), SubtypeCode, IsWeapon},
    {Write::kFilled, Parts(kServerBuyLine, "[Buy]"), Field<&FormValues::buyPrice>,
     FieldSet<&FormValues::buyPrice>},
    {Write::kFilled, Parts(kServerSellLine, "[Sell]"), Field<&FormValues::sellPrice>,
     FieldSet<&FormValues::sellPrice>},
    {Write::kFilled, Parts(kServerWeightLine, "[Weight]"), Field<&FormValues::weight>,
     FieldSet<&FormValues::weight>},
    {Write::kFilled, Parts(kServerRangeLine, "[Range]"), Field<&FormValues::attackRange>,
     FieldSet<&FormValues::attackRange>},
    {Write::kFilled, Parts(kServerSlotsLine, "[Slots]"), Field<&FormValues::slots>,
     FieldSet<&FormValues::slots>},
    {Write::kPlain, Parts(), JobBlock, Always},
    {Write::kPlain, Parts("\r\n    Gender: Male"), nullptr, IsMale},
    {Write::kPlain, Parts("\r\n    Gender: Female"), nullptr, IsFemale},
    // The location line: its head, the location's code, its tail.
    {Write::kPlain, Parts("\r\n    Locations:\r\n      "), LocationCode, HasLocation},
    {Write::kPlain, Parts(": true"), nullptr, HasLocation},
    {Write::kFilled, Parts(kServerEquipLevelMinLine, "[EquipLevelMin]"),
     Field<&FormValues::equipLevelMin>, FieldSet<&FormValues::equipLevelMin>},
    {Write::kFilled, Parts(kServerEquipLevelMaxLine, "[EquipLevelMax]"),
     Field<&FormValues::equipLevelMax>, FieldSet<&FormValues::equipLevelMax>},
    {Write::kFilled, Parts(kServerWeaponLevelLine, "[ArmorLevel]"), WeaponLevel, IsWeapon},
    {Write::kFilled, Parts(kServerArmorLevelLine, "[ArmorLevel]"), ArmorLevel, IsArmor},
    {Write::kFilled, Parts(kServerRefineableLine, "[Refineable]"), Refineable, Always},
    {Write::kFilled, Parts(kServerViewLine, "[View]"), Field<&FormValues::view>,
     FieldSet<&FormValues::view>},
    {Write::kPlain, Parts(), FlagsBlock, Always},
    {Write::kFilled, Parts(kServerDelayLine, kServerDurationLine, "[Duration]"),
     Field<&FormValues::useDelay>, FieldSet<&FormValues::useDelay>},
    {Write::kPlain, Parts(), TradeBlock, Always},
};

constexpr std::string_view kBlockLineStart = "\r\n      ";

template <typename Entry>
void AppendBlock(std::string& out, std::string_view head, const std::vector<bool>& checked,
                 const std::vector<Entry>& catalog) {
  const size_t count = std::min(checked.size(), catalog.size());
  size_t size = 0;
  for (size_t p = 0; p < count; ++p) {
    if (checked[p]) size += kBlockLineStart.size() + catalog[p].serverLine.size();
  }
  if (size == 0) return;
  out.reserve(out.size() + head.size() + size);
  out += head;
  for (size_t p = 0; p < count; ++p) {
    if (!checked[p]) continue;
    out += kBlockLineStart;
    out += catalog[p].serverLine;
  }
}

void AppendHeader(const EntryInputs& in, std::string& out) {
  std::string aegisName(kAegisNamePrefix);
  aegisName += in.values.itemId;
  std::string escapedName;
  const std::string_view filling[] = {in.values.itemId, aegisName,
                                      EscapedYaml(TrimmedBlanks(in.values.itemName), escapedName),
                                      in.typeCode};
  HeaderTemplate().AppendFilled(out, filling);
}

// A row's text, joined once, and its line template, split once.
struct RowTemplate {
  std::string text;
  BracketTemplate split;
};

const std::vector<RowTemplate>& RowTemplates() {
  static const std::vector<RowTemplate> templates = [] {
    std::vector<RowTemplate> made;
    for (const ServerRow& row : kRows) {
      std::string text = Joined({row.text[0], row.text[1], row.text[2]});
      BracketTemplate split(text);
      made.push_back({std::move(text), std::move(split)});
    }
    return made;
  }();
  return templates;
}

void AppendRows(const EntryInputs& in, std::string& out) {
  // Only a value with a dollar sign needs the regular expression, so it is made then.
  std::optional<RegexObject> regex;
  const std::vector<RowTemplate>& templates = RowTemplates();
  for (size_t r = 0; r < std::size(kRows); ++r) {
    const ServerRow& row = kRows[r];
    if (!row.when(in)) continue;
    const std::string_view value = row.value != nullptr ? row.value(in) : std::string_view();
    if (row.write == Write::kPlain) {
      out += templates[r].text;
      out += value;
    } else if (!templates[r].split.AppendFilled(out, value)) {
      if (!regex) regex.emplace();
      regex->Create(kPlaceholderPattern, templates[r].text);
      out += regex->ReplaceMatches(value);
    }
  }
}

constexpr std::string_view kScriptBlanks = " \t\r\n";

// Appends `text` with each CR that is not followed by LF written as CR LF. The server's
// YAML reader does not end a line at a lone CR (it joins the two lines), while other
// readers do; with CR LF every reader sees the lines the user typed.
void AppendLineBreaksMended(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
    if (cr + 1 < text.size() && text[cr + 1] == '\n') continue;
    out.append(text, start, cr + 1 - start);
    out += '\n';
    start = cr + 1;
  }
  out.append(text, start);
}

// A script typed without the marker goes under the one written here. Its lines must then
// sit deeper than the marker: a line at column 0 would end the block, and the rest of
// the file would be read as new entries. So each non-empty line that starts with fewer
// than six blanks gets six more. CR, LF and CR LF all end a line here; a lone CR is
// written as CR LF (see AppendLineBreaksMended), the others as they stand.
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
    out += script[end] == '\r' ? std::string_view("\r\n") : std::string_view("\n");
    start = end + breakLength;
  }
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(kScriptBlanks) == std::string_view::npos;
}

// A script that holds the marker is the user's own block, copied as typed (a lone CR
// as CR LF). A block with no text in it is not written at all: the server's YAML reader
// takes the lines after an empty block, the following entries of the file included, as
// the block's text, so one empty script would swallow every later item. Without a
// Script key the item simply has no script. Text in front of an empty block (the
// user's other keys) is still written.
void AppendScript(std::string_view script, std::string& out) {
  const size_t marker = FindText(script, kScriptMarker);
  if (marker == std::string_view::npos) {
    if (IsBlank(script)) return;
    out += "\r\n";
    out += kScriptMarker;
    out += "\r\n";
    AppendIndentedScript(out, script);
    return;
  }
  const size_t headerEnd = script.find_first_of("\r\n", marker);
  if (headerEnd != std::string_view::npos && !IsBlank(script.substr(headerEnd))) {
    out += "\r\n";
    AppendLineBreaksMended(out, script);
    return;
  }
  std::string_view before = script.substr(0, marker);
  before = before.substr(0, before.find_last_not_of(kScriptBlanks) + 1);
  if (before.empty()) return;
  out += "\r\n";
  AppendLineBreaksMended(out, before);
}

}  // namespace

std::string BuildFlagsBlock(const FormValues& values) {
  std::string block;
  AppendBlock(block, "\r\n    Flags:", values.flags, FlagCatalog());
  return block;
}

std::string BuildTradeBlock(const FormValues& values) {
  std::string block;
  AppendBlock(block, "\r\n    Trade:", values.trade, TradeCatalog());
  return block;
}

void AppendServerEntry(const FormValues& values, const JobTexts& jobs, std::string& out) {
  const std::string_view typeCode = CodeOf(values.mainType.text);
  const EntryInputs in{values,
                       jobs,
                       typeCode,
                       MainTypeOfCode(typeCode),
                       BuildFlagsBlock(values),
                       BuildTradeBlock(values)};
  // Header and lines take a few hundred bytes; the rest is the user's text and blocks.
  out.reserve(out.size() + 384 + 2 * values.itemId.size() + values.itemName.size() +
              jobs.serverBlock.size() + in.flagsBlock.size() + in.tradeBlock.size() +
              values.script.size() + 6 * CountLines(values.script));
  AppendHeader(in, out);
  AppendRows(in, out);
  AppendScript(values.script, out);
}

void AppendServerEntry(const FormValues& values, std::string& out) {
  AppendServerEntry(values, BuildJobs(values), out);
}

CodePageText BuildServerEntry(const FormValues& values) {
  std::string out;
  AppendServerEntry(values, out);
  return CodePageText(std::move(out));
}

}  // namespace itemsmith
