/*
 * Builds the case tables that the recorded-behaviour test replays and compares with its golden
 * files: form edits, configuration files to load, sample lines with patterns, and identifier and
 * step pairs. Each form edit runs on a form whose target paths already point into that case's
 * temporary folder. FormCases appends in a fixed order that the golden output follows.
 * Catalog-driven cases read the catalogs when built, so a catalog change adds, drops or renames
 * records.
 */
#include "core/recorded_cases.h"

#include <cstddef>
#include <string_view>

#include "model/catalogs.h"
#include "platform/code_page.h"
#include "support/fully_checked_form.h"

namespace itemsmith::recorded {
namespace {

// Converts a UTF-8 literal into the code-page bytes the form's text fields hold, so cases with CJK
// text carry what the form stores rather than UTF-8.
CodePageText Cp(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// Any index outside the catalog, negative or past the end, gives an empty Selection instead of
// reading out of range; SetType(v, 0, -1, -1) uses this to leave subtype and location unselected.
Selection Pick(const Catalog& catalog, int index) {
  if (index < 0 || static_cast<size_t>(index) >= catalog.size()) return {};
  return {index, catalog[static_cast<size_t>(index)]};
}

// Main type `type` with the subtype and location at these positions of the lists that
// start-up fills for it; -1 or a position past the list selects none.
void SetType(FormValues& v, int type, int subtype = 0, int location = 0) {
  v.mainType = Pick(MainTypeCatalog(), type);
  // The subtype and location lists are looked up for `type`, so the same position can name
  // different entries, or none, under different main types.
  v.subType = Pick(SubtypeCatalogFor(type), subtype);
  v.location = Pick(LocationCatalogFor(type), location);
}

// The shared test form with everything filled, with this form's target paths.
void FillEverything(FormValues& v) {
  // Only the two paths survive from the incoming form: RecordPress reads and writes the files they
  // name, so taking the shared form's paths would leave the case's temporary files untouched.
  FormValues full = FullyCheckedForm();
  full.serverFilePath = v.serverFilePath;
  full.clientFilePath = v.clientFilePath;
  v = full;
}

// The boxes that hold numbers in the window, in the order of the number rows below.
CodePageText FormValues::*const kNumberBoxes[] = {
    &FormValues::weight,        &FormValues::view,          &FormValues::weaponLevel,
    &FormValues::armorLevel,    &FormValues::buyPrice,      &FormValues::sellPrice,
    &FormValues::equipLevelMin, &FormValues::equipLevelMax, &FormValues::slots,
    &FormValues::attackRange,   &FormValues::useDelay};
// Every row in AddNumberCases must hold at least this many values, since the edit reads
// row.values[i] for each i below it.
constexpr size_t kNumbers = std::size(kNumberBoxes);

// Each row sets main type 0 or 1 with subtype and location at position 0, then fills every number
// box; std::vector<std::string>(kNumbers) gives empty strings, and the count form repeats one
// value, such as "0", in all boxes.
void AddNumberCases(std::vector<FormCase>& cases) {
  const struct {
    std::string name;
    int type;
    std::vector<std::string> values;
  } rows[] = {
      {"numbers empty, armor", 0, std::vector<std::string>(kNumbers)},
      {"numbers empty, weapon", 1, std::vector<std::string>(kNumbers)},
      {"numbers 0, weapon", 1, std::vector<std::string>(kNumbers, "0")},
      {"numbers 00, armor", 0, std::vector<std::string>(kNumbers, "00")},
      {"numbers blank and 0, weapon", 1, std::vector<std::string>(kNumbers, " 0")},
      {"numbers odd, weapon",
       1,
       {"-5", "1e3", "abc", "9", "99999999999", Cp("１２"), "+7", "0x10", "4 ", "1.5", " 100"}},
      {"numbers odd, armor",
       0,
       {"4294967296", "-0", "", "abc", "1,000", "\"5\"", "1 #c", "- 1", "65", "~", "null"}},
      {"numbers with dollars and brackets, weapon",
       1,
       {"$&", "$1", "[x]", "$$", "$$", "$0", "\\1", "$", "$2", "[Range]", "a$&b"}},
      {"numbers with GBK, bytes and line breaks, armor",
       0,
       {Cp("一百"), "16\r\n56", "1\n", Cp("二"), "\xB0", "5\r", "\xB1\x5C", "\t9", "7]]", "'3'",
        "16 56"}},
  };
  for (const auto& row : rows) {
    // The row is captured by copy, so the stored edit keeps its name and values after the local
    // rows array goes out of scope.
    cases.push_back({row.name, [row](FormValues& v) {
                       SetType(v, row.type);
                       // Value i goes into box i of kNumberBoxes, so in "numbers odd, weapon"
                       // weight gets "-5", view gets "1e3" and useDelay gets " 100".
                       for (size_t i = 0; i < kNumbers; ++i)
                         v.*kNumberBoxes[i] = CodePageText(row.values[i]);
                     }});
  }
}

struct TextRow {
  std::string name;
  CodePageText FormValues::*field;
  std::string value;
};

std::vector<TextRow> NameRows() {
  const auto name = &FormValues::itemName;
  // Rows with CJK text go through Cp; the others are raw bytes, including lone lead bytes, a trail
  // byte 0x5C and an embedded NUL kept by an explicit length of 3.
  std::vector<TextRow> rows = {
      {"name with quotes", name, "Say \"hi\" to 'them'"},
      {"name with backslashes", name, "C:\\items\\"},
      {"name with Lua long brackets", name, "a]]b[[c]=]"},
      {"name with LF", name, "line1\nline2"},
      {"name with CR LF", name, "line1\r\nline2"},
      {"name with lone CR", name, "a\rb"},
      {"name with tab and control bytes", name,
       "a\tb\x01"
       "c\x7F"},
      {"name with NUL byte", name, std::string("a\0b", 3)},
      {"name GBK", name, Cp("测试道具之王")},
      {"name with GBK trail byte 0x5C", name,
       "\xB1\x5C"
       "end\xB1\x5C"},
      {"name with lone lead byte at the end", name, "abc\xB0"},
      {"name with lone lead byte before a quote", name, "\xB0\"x"},
      {"name with lead byte before ]]", name, "\xB0]]"},
      {"name with full-width blanks around", name, Cp("　名字　")},
      {"name with blanks around", name, "  padded  "},
      {"name only blanks", name, "   "},
      {"name empty", name, ""},
      {"name with dollar signs", name, "$1 $& $$"},
      {"name with both entries' placeholders", name, Cp("【模型】[Typd][ID]")},
      {"name true", name, "true"},
      {"name null", name, "null"},
      {"name document marker", name, "---"},
      {"name with colon and hash", name, "key: value #c"},
  };
  // Characters that mean something at the start of a plain YAML scalar.
  for (const char lead : std::string_view("-&*!%@`|>#{[?:'\",~ ")) {
    // The string_view stops before the literal's terminating NUL, so each listed character, the
    // final blank included, adds one case whose value is that character followed by " x", for
    // example "- x".
    rows.push_back(
        {"name starting with '" + std::string(1, lead) + "'", name, std::string(1, lead) + " x"});
  }
  return rows;
}

std::vector<TextRow> IdAndModelRows() {
  const auto id = &FormValues::itemId;
  const auto model = &FormValues::modelName;
  return {
      {"id letters", id, "abc"},
      {"id with blank before", id, " 7"},
      {"id with blank after", id, "7 "},
      {"id empty", id, ""},
      {"id only blanks", id, "   "},
      {"id 0", id, "0"},
      {"id -1", id, "-1"},
      {"id 4294967296", id, "4294967296"},
      {"id full-width digits", id, Cp("１２３")},
      {"id with comment", id, "1 #c"},
      {"id list item", id, "- 1"},
      {"id with CR LF", id, "2000001\r\n"},
      {"id holding the placeholders", id, Cp("[ID]【名称】")},
      {"model with quotes and backslash", model, "mo\"del\\"},
      {"model with blanks around", model, "  model  "},
      {"model empty", model, ""},
      {"model with LF", model, "a\nb"},
      {"model holding a later placeholder", model, Cp("【卡槽数量】")},
      {"view with a blank", &FormValues::view, "16 56"},
  };
}

std::vector<TextRow> ScriptAndDescriptionRows() {
  const auto script = &FormValues::script;
  const auto text = &FormValues::description;
  return {
      {"script empty", script, ""},
      {"script without marker, CR LF", script, "bonus bStr,1;\r\nbonus bAgi,2;"},
      {"script without marker, LF", script, "bonus bStr,1;\nbonus bAgi,2;\n"},
      {"script with lone CR", script, "bonus bStr,1;\rbonus bAgi,2;"},
      {"script with trailing blanks and blank lines", script,
       "bonus bStr,1;   \r\n   \r\n\r\nbonus bAgi,2; \r\n"},
      {"script indentation", script, "  two;\r\n      six;\r\n        eight;\r\n\ttab;"},
      {"script marker then unindented line", script, "    Script: |\r\nbonus bStr,1;"},
      {"script marker in the middle", script,
       "OnEquipScript: |\r\n  x\r\n    Script: |\r\n      bonus bStr,1;"},
      {"script with GBK and quotes", script, "      mes \"" + Cp("你好").bytes() + "\\\";\r\n"},
      {"script with lead byte before LF", script, "a\xB0\nb"},
      {"description empty", text, ""},
      {"description with blank lines", text, "a\r\n\r\nb"},
      {"description LF only", text, "a\nb\n"},
      {"description with trailing blanks", text, "a  \r\nb \r\n  "},
      {"description with lone CR", text, "a\rb"},
      {"description with quotes and backslashes", text, "say \"x\" \\ end\\"},
      {"description ending in CR LF", text, "line\r\n"},
      {"description with ]] and GBK", text, Cp("发冠]]").bytes() + "\r\n\xB1\x5C"},
      {"description with leading blanks and tab", text, "   indented\r\n\tTab"},
  };
}

// Texts that a configuration file has to quote or that look like its own syntax.
void ConfigurationHostile(FormValues& v) {
  v.weight = " 5 ";
  v.view = "\"q\"";
  v.idStep = "'1'";
  v.itemName = "[0]";
  v.modelName = ";comment";
  v.useDelay = "=";
  v.sampleLine = "a=b;c";
  v.samplePattern = "\"^(.*)$\"";
  v.description = "  two blanks\r\n\r\nend  ";
  v.script = "    Script: |\r\n      bonus bStr,1;  \r\n";
}

// Texts holding the configuration file's own markers, and line breaks and bytes a
// one-line box does not expect.
void MarkersAndBreaks(FormValues& v) {
  // The description and script hold the same marker strings that the "line-break and blank
  // markers" load case puts into key values, here as literal text to be saved.
  v.description = "qv-/n-qv st-k-qv";
  v.script = "st-k-qv qv-/n-qv";
  // The explicit length of 3 keeps the NUL byte in the text; a plain literal would end at it.
  v.itemName = CodePageText(std::string("a\0b", 3));
  v.modelName = "line1\nline2";
  v.sampleLine = "x\ry";
  v.samplePattern = "tab\there";
}

void AddChoiceCases(std::vector<FormCase>& cases) {
  // One case for each gender value from -1 to 2, each changing only the gender of the defaults.
  for (int gender = -1; gender <= 2; ++gender) {
    cases.push_back(
        {"gender " + std::to_string(gender), [gender](FormValues& v) { v.gender = gender; }});
  }
  cases.push_back({"refine off", [](FormValues& v) { v.refineable = false; }});
  // One case per flag, named by the catalog entry's server line; the flags vector is indexed by
  // catalog position, so the defaults must hold at least as many flags as FlagCatalog has entries.
  for (size_t i = 0; i < FlagCatalog().size(); ++i) {
    cases.push_back(
        {"flag " + FlagCatalog()[i].serverLine.bytes(), [i](FormValues& v) { v.flags[i] = true; }});
  }
  cases.push_back({"every flag", [](FormValues& v) { v.flags.assign(v.flags.size(), true); }});
  for (size_t i = 0; i < TradeCatalog().size(); ++i) {
    cases.push_back({"trade " + TradeCatalog()[i].serverLine.bytes(),
                     [i](FormValues& v) { v.trade[i] = true; }});
  }
  cases.push_back({"every trade", [](FormValues& v) { v.trade.assign(v.trade.size(), true); }});
  const struct {
    std::string name;
    // Positions index the form's jobs vector, so the defaults need at least 24 entries; the last
    // row checks 1 through 23, every position but 0.
    std::vector<size_t> checked;
  } jobs[] = {
      {"jobs: all jobs", {0}},
      {"jobs: Novice", {1}},
      {"jobs: SoulLinker", {23}},
      {"jobs: swordmen and mage", {3, 4, 5, 17}},
      {"jobs: all jobs and two more", {0, 3, 5}},
      {"jobs: every job but all jobs",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
  };
  for (const auto& row : jobs) {
    cases.push_back({row.name, [row](FormValues& v) {
                       for (size_t p : row.checked) v.jobs[p] = true;
                     }});
  }
  cases.push_back({"jobs: every item", [](FormValues& v) { v.jobs.assign(v.jobs.size(), true); }});
}

void AddFormCases(std::vector<FormCase>& cases) {
  cases.push_back({"weapon with everything", FillEverything});
  cases.push_back({"configuration-hostile texts", ConfigurationHostile});
  cases.push_back({"markers, line breaks and NUL in texts", MarkersAndBreaks});
  cases.push_back({"auto-increment on, step 5", [](FormValues& v) {
                     v.autoIncrement = true;
                     v.idStep = "5";
                   }});
  cases.push_back({"always on top", [](FormValues& v) { v.alwaysOnTop = true; }});
  // Passing -1 for subtype and location makes Pick select neither, while the main type stays
  // selected.
  cases.push_back({"armor without a location", [](FormValues& v) { SetType(v, 0, -1, -1); }});
  cases.push_back(
      {"weapon without subtype or location", [](FormValues& v) { SetType(v, 1, -1, -1); }});
}

// Every main type, every weapon kind, every location of every type that has them.
void AddCatalogCases(std::vector<FormCase>& cases) {
  const Catalog& types = MainTypeCatalog();
  for (int type = 0; type < static_cast<int>(types.size()); ++type) {
    const std::string code = CatalogCode(types[static_cast<size_t>(type)]);
    cases.push_back({"type " + code, [type](FormValues& v) { SetType(v, type); }});
  }
  const Catalog& kinds = SubtypeCatalogFor(1);
  for (int kind = 0; kind < static_cast<int>(kinds.size()); ++kind) {
    cases.push_back({"weapon kind " + CatalogCode(kinds[static_cast<size_t>(kind)]).bytes(),
                     [kind](FormValues& v) { SetType(v, 1, kind); }});
  }
  for (int type = 0; type < static_cast<int>(types.size()); ++type) {
    const Catalog& places = LocationCatalogFor(type);
    for (int place = 0; place < static_cast<int>(places.size()); ++place) {
      cases.push_back({"location " + CatalogCode(types[static_cast<size_t>(type)]).bytes() + " " +
                           CatalogCode(places[static_cast<size_t>(place)]).bytes(),
                       [type, place](FormValues& v) { SetType(v, type, 0, place); }});
    }
  }
}

}  // namespace

std::vector<FormCase> FormCases() {
  // The unedited defaults come first; since the golden file follows this order, a case inserted in
  // the middle shifts all later records.
  std::vector<FormCase> cases = {{"defaults", [](FormValues&) {}}};
  AddFormCases(cases);
  AddChoiceCases(cases);
  AddNumberCases(cases);
  for (const auto& rows : {NameRows(), IdAndModelRows(), ScriptAndDescriptionRows()}) {
    for (const TextRow& row : rows) {
      cases.push_back({row.name, [row](FormValues& v) { v.*row.field = CodePageText(row.value); }});
    }
  }
  AddCatalogCases(cases);
  return cases;
}

// Distinct start values such as "start name", weight 77 and step 3 make it visible in each load
// record which fields the load overwrote and which kept their start value.
FormValues LoadStartForm() {
  FormValues v = DefaultFormValues();
  v.serverFilePath = "/start/item_db.yml";
  v.clientFilePath = "/start/itemInfo_Sak.lub";
  v.itemName = "start name";
  v.weight = "77";
  v.idStep = "3";
  v.script = "start script";
  v.sampleLine = "start line";
  // Type 1 with subtype 4 and location 2; if either list is shorter, Pick leaves that one
  // unselected.
  SetType(v, 1, 4, 2);
  v.gender = 2;
  v.refineable = false;
  v.autoIncrement = true;
  // The flag, trade and jobs vectors are indexed directly, so the defaults need at least 2 flags,
  // 9 trade entries and 4 jobs.
  v.flags[1] = true;
  v.trade[0] = true;
  v.trade[8] = true;
  v.jobs[3] = true;
  return v;
}

std::vector<LoadCase> LoadCases() {
  using F = ConfigFile;
  // Builds a kBytes case with no edit function; RecordLoad writes its content to the configuration
  // path byte for byte.
  const auto bytes = [](std::string name, std::string content) {
    return LoadCase{std::move(name), F::kBytes, std::move(content), {}};
  };
  // The kSaved cases ignore their content string: RecordLoad runs the edit on DefaultFormValues
  // with temporary-folder paths, saves it and loads that file back. kMissing writes nothing, so
  // the load finds no file, and kFolder puts a directory at the configuration path.
  return {
      {"saved from the defaults", F::kSaved, "", [](FormValues&) {}},
      {"saved from a weapon with everything", F::kSaved, "", FillEverything},
      {"saved from configuration-hostile texts", F::kSaved, "", ConfigurationHostile},
      {"saved from markers, line breaks and NUL in texts", F::kSaved, "", MarkersAndBreaks},
      {"missing file", F::kMissing, "", {}},
      {"a folder in its place", F::kFolder, "", {}},
      bytes("empty file", ""),
      bytes("only keys 1 and 7", "[0]\r\n1=5\r\n7=Name\r\n"),
      bytes("no section 0", "[1]\r\n1=5\r\n20=|1\r\n"),
      bytes("odd check-list entries",
            "[0]\r\n20=|0|3|99|x\r\n21=3|3||5\r\n22=|-1|2.5|+4| 6|" + Cp("２").bytes() + "\r\n"),
      bytes("check-list positions past the end", "[0]\r\n20=|7|8\r\n21=|24|25\r\n22=|9|10\r\n"),
      bytes("check lists empty", "[0]\r\n20=\r\n21=|\r\n22=||\r\n"),
      bytes("line-break and blank markers",
            "[0]\r\n2=qv-/n-qvst-k-qv\r\n7=aqv-/n-qvb\r\n"
            "8=st-k-qvst-k-qvindentqv-/n-qvst-k-qvx\r\n9=qv-/n-qvqv-/n-qv\r\n"
            "23=st-k-qv kept\r\n24=qv-/n-q partial\r\n"),
      bytes("markers run together",
            "[0]\r\n8=qv-/n-qv-/n-qv st-k-qv-k-qv\r\n9=st-k-qvqv-/n-qv\r\n"),
      bytes("GBK values", "[0]\r\n7=" + Cp("测试道具").bytes() +
                              "\r\n8=" + Cp("第一行qv-/n-qv第二行").bytes() +
                              "\r\n17=\xB1\x5C\r\n23=" + Cp("【时装】").bytes() + "\r\n"),
      bytes("lone lead bytes", "[0]\r\n7=abc\xB0\r\n8=\xB0qv-/n-qv\xB0\r\n17=\xB0"),
      bytes("quoted and padded values",
            "[0]\r\n1=  5  \r\n2=\"  7  \"\r\n3='1'\r\n4=\"2000\r\n7=\"\"\r\n17='a\"\r\n"),
      bytes("LF line ends, comments and repeated keys", "; note\n[0]\n1=1\n1=2\n;7=x\n 3 = 4 \n"),
      bytes("section repeated", "[0]\r\n1=a\r\n[0]\r\n1=b\r\n2=c\r\n"),
      bytes("values holding = ; and [", "[0]\r\n7=a=b\r\n17=;x\r\n23=[0]\r\n"),
      bytes("CR line ends", "[0]\r1=5\r7=x\r"),
      bytes("byte-order mark", "\xEF\xBB\xBF[0]\r\n1=5\r\n"),
      bytes("section name with blanks", "[ 0 ]\r\n1=5\r\n"),
  };
}

std::vector<ExtractionCase> ExtractionCases() {
  // Three groups split on "--"; the first two are lazy, so "a--b--c" gives a, b and c.
  const std::string three = "^(.*?)--(.*?)--(.*)$";
  // One case cannot match: sixty a's and an x never reach the required b, and (a|aa)+ can split
  // the a's in very many ways, so every split is tried before the match fails.
  return {
      {"the form's own sample", Cp("White_Rabbit--1656--[时装]小白兔"), "^(.*?)--(.*?)--(.*?)$"},
      {"no groups", "White_Rabbit", "Rabbit"},
      {"one group", "Poring--1--x", "^(\\w+)--"},
      {"two groups", "Poring--12--x", "^(\\w+)--(\\d+)"},
      {"three groups", "a--b--c", three},
      {"four groups", "abcd", "^(.)(.)(.)(.)$"},
      {"empty groups", Cp("Hat----帽子"), "^(.*?)--(\\d*)--(.*)$"},
      {"group that takes no part", "Hat", "^(\\w+)(?:--(\\d+))?(.*)$"},
      {"ignores case", "cap--view7", "^(.*?)--VIEW(\\d+)$"},
      {"first of several lines, CR LF", Cp("First--1--一\r\nSecond--2--二"), three},
      {"first match on a later line, LF", "# list\nhat=5\ncap=6", "^(\\w+)=(\\d+)$"},
      {"quotes and backslashes in groups", "a\"b--c\\d--e]]f", three},
      {"GBK trail byte 0x5C", "\xB1\x5C--\xB1\x5C\\--x", three},
      {"lone lead byte", "a\xB0--b", "^(.*?)--(.*)$"},
      {"no match", "White_Rabbit--1656", "^(.*?)==(.*?)$"},
      {"invalid pattern", "White_Rabbit--1656", "^(.*?--"},
      {"empty pattern and line", "", ""},
      {"pattern too large to compile", "ab", "((?:a|b){1,3000}){1,3000}"},
      {"catastrophic backtracking", std::string(60, 'a') + "x", "^((a|aa)+)(b)(c)$"},
      {"quote token stays literal", "say \"hi\"", Cp("#引号(.*?)#引号")},
  };
}

std::vector<IdStepCase> IdStepCases() {
  // Each identifier and step pair goes to NextItemId and, with auto-increment on, to a press;
  // pairs include blanks, signs, full-width digits, hex and exponent forms, and values at and just
  // past 32-bit limits such as 2147483647 and 4294967295.
  return {
      {"2000001", "1"},      {"  7", "abc"},
      {"4294967295", "1"},   {"-3", "5"},
      {"1e3", "1"},          {"", "1"},
      {"abc", ""},           {Cp("１２"), Cp("３")},
      {"2147483647", "1"},   {"99999999999999", "1"},
      {"7 ", " -2"},         {"0x10", "1"},
      {"+5", "+5"},          {Cp("－3"), "1"},
      {"1.9", "1.9"},        {"0", "0"},
      {"-2147483648", "-1"}, {"3000000000", "1"},
  };
}

}  // namespace itemsmith::recorded
