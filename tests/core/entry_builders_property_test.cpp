// Both builders against plain reference builders (every replacement over the whole
// text in turn, every optional line through the regular expression) on random forms,
// so the fast paths write byte for byte what the straightforward builders write.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/entry_rules.h"
#include "entries/server_entry.h"
#include "extract/regex_object.h"
#include "model/catalogs.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Turns a UTF-8 literal into the builders' code page, so literals in this source compare byte for
// byte with what the builders write.
CodePageText Gbk(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// Empty boxes become "0" where the entry needs a number; any other text passes unchanged, so ""
// gives "0" but " " stays " ".
std::string OrZero(const std::string& value) { return value.empty() ? "0" : value; }

// Escaped byte by byte, as both readers read: backslash, double quote, CR and LF for
// either format; for YAML also every other byte below 0x20 and 0x7F as "\xNN".
std::string Escaped(std::string_view text, bool yaml) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The check is per byte, so in "\x81\x5C" the 0x5C trail byte is escaped as a backslash too.
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      // CR and LF become two-character escapes in both formats, so no value can end the entry's
      // line.
      out += c == '\r' ? "\\r" : "\\n";
    } else if (yaml && (byte < 0x20 || byte == 0x7F)) {
      char hex[8];
      // "\xNN" is four characters plus the terminator, which fits in the eight-byte buffer.
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The n-th CR LF-separated line, counted from 1; empty past the end. A CR LF is only
// found where a character starts.
std::string LineAt(std::string_view text, int n) {
  static constexpr std::string_view kLineBreak = "\r\n";
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const size_t found = FindText(text, kLineBreak, start);
    if (found == std::string_view::npos) return {};
    start = found + kLineBreak.size();
  }
  const size_t end = FindText(text, kLineBreak, start);
  return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

// Writes the description block one line at a time, each line being CR LF, three tabs, a prefix,
// the client-escaped value and an ending.
std::string ReferenceDescription(const FormValues& values) {
  std::string out;
  const auto line = [&](std::string_view prefix, std::string_view value,
                        std::string_view end = "\",") {
    out += "\r\n\t\t\t";
    out += prefix;
    out += Escaped(value, false);
    out += end;
  };
  for (int i = 1; i <= CountLines(values.description); ++i) {
    const std::string text = LineAt(values.description, i);
    // Empty description lines are dropped, not written as empty strings.
    if (!text.empty()) line("\"", text);
  }
  const std::string typeCode = CatalogCode(values.mainType.text);
  line(Gbk("\"系    类："), CatalogLabel(values.mainType.text));
  // Only the weapon main type gets the subtype line, and only main types for which
  // MainTypeHasLocation holds get the location line.
  if (typeCode == "Weapon") line(Gbk("\"类    型："), CatalogLabel(values.subType.text));
  if (MainTypeHasLocation(typeCode)) line(Gbk("\"装    备："), CatalogLabel(values.location.text));
  if (IsSet(values.equipLevelMin)) line(Gbk("\"最低等级："), values.equipLevelMin);
  if (IsSet(values.equipLevelMax)) line(Gbk("\"最高等级："), values.equipLevelMax);
  // The weight line is always written, even when empty, and it closes with its own ending in place
  // of the default one.
  line(Gbk("\"重    量: ^777777"), values.weight, "^000000\",");
  const JobTexts jobs = BuildJobs(values);
  // The jobs line appears only when BuildJobs gives a non-empty label list.
  if (!jobs.labelList.empty()) line(Gbk("\"职业："), jobs.labelList);
  return out;
}

// Fills the whole template with one ReplaceAll per placeholder, in turn, each pass running over
// the text the earlier ones left.
std::string ReferenceClientEntry(const FormValues& values) {
  std::string out = Gbk(
      "\r\n\t[【ID】] = {\r\n\t\tunidentifiedDiSPlayName = \"【名称】\","
      "\r\n\t\tunidentifiedResourceName = \"【模型】\",\r\n\t\tunidentifiedDescriptionName = {},"
      "\r\n\t\tidentifiedDiSPlayName = \"【名称】\",\r\n\t\tidentifiedResourceName = \"【模型】\","
      "\r\n\t\tidentifiedDescriptionName = {【说明信息】\r\n\t\t},"
      "\r\n\t\tslotCount = 【卡槽数量】,\r\n\t\tClassNum = 【View】\r\n\t},");
  // Order matters: random names may hold the model or description placeholders, and later passes
  // then fill those too, so the fast builder must give the same chained result.
  out = ReplaceAll(out, Gbk("【ID】"), values.itemId);
  out = ReplaceAll(out, Gbk("【名称】"), Escaped(TrimBlanks(values.itemName), false));
  out = ReplaceAll(out, Gbk("【模型】"), Escaped(TrimBlanks(values.modelName), false));
  out = ReplaceAll(out, Gbk("【卡槽数量】"), OrZero(values.slots));
  out = ReplaceAll(out, Gbk("【View】"), OrZero(values.view));
  // The description goes in last, so its own text is never scanned for placeholders.
  return ReplaceAll(out, Gbk("【说明信息】"), ReferenceDescription(values));
}

// The line every random script starts with.
constexpr std::string_view kMarkerLine = "    Script: |\r\n";

// The server entry up to its script.
std::string ReferenceServerEntry(const FormValues& values) {
  // Each optional line runs through the lazy expression, which takes the shortest bracketed run.
  // Random values hold "$1", "$&" and "$$", so however ReplaceMatches treats them, the fast
  // builder must do the same.
  RegexObject regex;
  const auto fill = [&](std::string_view line, std::string_view value) {
    regex.Create("\\[.*?\\]", line);
    return regex.ReplaceMatches(value);
  };
  const std::string typeCode = CatalogCode(values.mainType.text);
  std::string out =
      "\r\n  - Id: [ID]\r\n    AegisName: [AegiName]\r\n    Name: \"[Name]\"\r\n    Type: [Typd]";
  // The id is replaced first, so an id holding "[Name]" or "[Typd]" is filled again by the later
  // passes.
  out = ReplaceAll(out, "[ID]", values.itemId);
  // AegisName is "qv" followed by the raw id bytes, with no escaping.
  out = ReplaceAll(out, "[AegiName]", "qv" + values.itemId.bytes());
  out = ReplaceAll(out, "[Name]", Escaped(TrimBlanks(values.itemName), true));
  out = ReplaceAll(out, "[Typd]", typeCode);
  const auto optional = [&](std::string_view line, const std::string& value) {
    // A line is added only when IsSet accepts the value; otherwise nothing at all is written for
    // it.
    if (IsSet(value)) out += fill(line, value);
  };
  if (typeCode == "Weapon")
    out += fill("\r\n    SubType: [SubType]", CatalogCode(values.subType.text));
  optional("\r\n    Buy: [Buy]", values.buyPrice);
  optional("\r\n    Sell: [Sell]", values.sellPrice);
  optional("\r\n    Weight: [Weight]", values.weight);
  optional("\r\n    Range: [Range]", values.attackRange);
  optional("\r\n    Slots: [Slots]", values.slots);
  out += BuildJobs(values).serverBlock;
  // Gender values other than 1 and 2 (the random forms use -1 to 3) write no line.
  if (values.gender == 1) out += "\r\n    Gender: Male";
  if (values.gender == 2) out += "\r\n    Gender: Female";
  if (MainTypeHasLocation(typeCode)) {
    out += "\r\n    Locations:\r\n      " + CatalogCode(values.location.text).bytes() + ": true";
  }
  optional("\r\n    EquipLevelMin: [EquipLevelMin]", values.equipLevelMin);
  optional("\r\n    EquipLevelMax: [EquipLevelMax]", values.equipLevelMax);
  // The text inside the brackets does not matter, since the expression replaces any bracketed run,
  // so [ArmorLevel] takes the weapon level here.
  if (typeCode == "Weapon")
    out += fill("\r\n    WeaponLevel: [ArmorLevel]", OrZero(values.weaponLevel));
  if (typeCode == "Armor")
    out += fill("\r\n    ArmorLevel: [ArmorLevel]", OrZero(values.armorLevel));
  // Refineable is always written, as true or false.
  out += fill("\r\n    Refineable: [Refineable]", values.refineable ? "true" : "false");
  optional("\r\n    View: [View]", values.view);
  out += BuildFlagsBlock(values);
  optional("\r\n    Delay:\r\n      Duration: [Duration]", values.useDelay);
  // The entry stops before the script; the test appends the script itself.
  return out + BuildTradeBlock(values);
}

class RandomForms {
 public:
  // The same seed gives the same sequence of forms, so a failure repeats exactly.
  explicit RandomForms(unsigned seed) : random_(seed) {}

  FormValues Next() {
    FormValues v = DefaultFormValues();
    for (std::string* text :
         {&v.itemId, &v.itemName, &v.modelName, &v.view, &v.weight, &v.weaponLevel, &v.armorLevel,
          &v.buyPrice, &v.sellPrice, &v.equipLevelMin, &v.equipLevelMax, &v.slots, &v.attackRange,
          &v.useDelay}) {
      // Each text box has an even chance of getting zero to four random pieces; otherwise it keeps
      // its default.
      if (Chance(2)) *text = Text(4);
    }
    // One form in three gets a random description of up to eight pieces.
    if (Chance(3)) v.description = CodePageText(Text(8));
    v.mainType = Pick(MainTypeCatalog());
    // Subtypes are always picked from catalog 1, whatever the main type.
    v.subType = Pick(SubtypeCatalogFor(1));
    // A negative main-type index falls back to location catalog 0.
    v.location = Pick(LocationCatalogFor(v.mainType.index < 0 ? 0 : v.mainType.index));
    // The range -1 to 3 also covers genders that write no line.
    v.gender = std::uniform_int_distribution<int>(-1, 3)(random_);
    v.refineable = Chance(2);
    for (std::vector<bool>* list : {&v.flags, &v.trade, &v.jobs}) {
      // Jobs are set one time in six; flags and trade entries one time in three.
      for (size_t p = 0; p < list->size(); ++p) (*list)[p] = Chance(list == &v.jobs ? 6 : 3);
    }
    // Every script starts with the marker line, and zero pieces after it yields the empty-script
    // case.
    v.script = CodePageText(std::string(kMarkerLine) + Text(6));
    return v;
  }

 private:
  // True with a chance of one in oneIn: Chance(2) is an even chance, Chance(6) one in six.
  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random_) == 1; }

  // Joins zero to maxPieces random pieces, so the result can be empty.
  std::string Text(int maxPieces) {
    // The pieces cover placeholders of both builders, replacement "$" sequences, brackets,
    // multi-byte characters, a 0x5C trail byte, a lone high byte, quote, backslash, line breaks,
    // tab and 0x7F.
    static const std::vector<std::string> pieces = {"0",
                                                    "7",
                                                    "2000001",
                                                    " ",
                                                    "\xA1\xA1",
                                                    "$",
                                                    "$1",
                                                    "$&",
                                                    "$$",
                                                    "[",
                                                    "]",
                                                    "[Name]",
                                                    "[ID]",
                                                    Gbk("【名称】"),
                                                    Gbk("【说明信息】"),
                                                    Gbk("【"),
                                                    Gbk("测试"),
                                                    "\x81\x5C",
                                                    "\x81",
                                                    "\"",
                                                    "\\",
                                                    "\r\n",
                                                    "\n",
                                                    "\t",
                                                    "|",
                                                    "\x7F"};
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, maxPieces)(random_); n > 0; --n) {
      text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random_)];
    }
    return text;
  }

  Selection Pick(const Catalog& catalog) {
    // The range starts at -2, so it is never empty, even for an empty catalog.
    const int choice =
        std::uniform_int_distribution<int>(-2, static_cast<int>(catalog.size()) - 1)(random_);
    // Index 0 is paired with free text, so the code and label helpers see text that is in no
    // catalog.
    if (choice == -2) return {0, CodePageText(Text(3))};  // a value from a profile file: any text
    // -1 gives an empty selection, as when nothing is chosen.
    if (choice == -1) return {};
    return {choice, catalog[static_cast<size_t>(choice)]};
  }

  std::mt19937 random_;
};

TEST(EntryBuilders, WriteWhatTheReferenceBuildersWrite) {
  // A fixed seed and 2000 rounds keep the run repeatable.
  RandomForms forms(2026);
  for (int i = 0; i < 2000; ++i) {
    const FormValues values = forms.Next();
    // Failures show the round's id and name.
    SCOPED_TRACE(testing::PrintToString(values.itemId) + " / " +
                 testing::PrintToString(values.itemName));
    const std::string client = ReferenceClientEntry(values);
    // A script block with no text is left out: the server's reader would take the
    // entries after it in the file as its text.
    const std::string_view block = std::string_view(values.script).substr(kMarkerLine.size());
    // A script made only of blanks, tabs, CR and LF counts as empty.
    const bool noScript = block.find_first_not_of(" \t\r\n") == std::string_view::npos;
    const std::string server =
        ReferenceServerEntry(values) + (noScript ? std::string() : "\r\n" + values.script.bytes());
    EXPECT_EQ(BuildClientEntry(values), client);
    EXPECT_EQ(BuildServerEntry(values), server);

    // Appending into buffers that already hold text, with the job texts made once.
    const JobTexts jobs = BuildJobs(values);
    // Starting with "before" shows that the append functions add to the buffer and never clear it.
    std::string clientOut = "before";
    std::string serverOut = "before";
    AppendClientEntry(values, jobs, clientOut);
    AppendServerEntry(values, jobs, serverOut);
    EXPECT_EQ(clientOut, "before" + client);
    EXPECT_EQ(serverOut, "before" + server);

    // The views the builders read through agree with the text helpers.
    EXPECT_EQ(TrimmedBlanks(values.itemName), TrimBlanks(values.itemName));
    // The view helpers must give the same bytes as the copying helpers, free text from Pick
    // included.
    EXPECT_EQ(CodeOf(values.location.text), CatalogCode(values.location.text));
    EXPECT_EQ(LabelOf(values.location.text), CatalogLabel(values.location.text));
  }
}

}  // namespace
}  // namespace itemsmith
