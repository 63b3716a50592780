#include "entries/server_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/catalogs.h"
#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "platform/posix_file.h"
#include "support/source_folder.h"

namespace itemsmith {
namespace {

CodePageText Gbk(std::string_view utf8) { return Utf8ToCodePage(utf8); }

Selection Pick(const Catalog& catalog, int index) {
  return {index, catalog[static_cast<size_t>(index)]};
}

const std::string kHeader =
    Gbk("\r\n  - Id: 2000001"
        "\r\n    AegisName: qv2000001"
        "\r\n    Name: \"测试道具\"");
const std::string kShortScript = "    Script: |\r\n      bonus bStr,1;";

TEST(ServerEntry, DefaultFormGivesTheWholeEntry) {
  EXPECT_EQ(BuildServerEntry(DefaultFormValues()),
            kHeader +
                "\r\n    Type: Armor"
                "\r\n    Buy: 10000"
                "\r\n    Slots: 1"
                "\r\n    Locations:\r\n      Head_Top: true"
                "\r\n    ArmorLevel: 1"
                "\r\n    Refineable: true"
                "\r\n    Delay:\r\n      Duration: 100"
                "\r\n    Script: |\r\n      bonus bMaxHP,1000;\r\n      bonus bMaxSP,1000;\r\n");
}

// A change to the default form (with a one-line script) and the lines it makes between
// the entry's first three and the script.
struct TypeCase {
  const char* name;
  void (*change)(FormValues&);
  std::string afterHeader;  // up to the script
};

void ExpectEntries(const std::vector<TypeCase>& cases) {
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormValues values = DefaultFormValues();
    values.script = CodePageText(kShortScript);
    c.change(values);
    EXPECT_EQ(BuildServerEntry(values), kHeader + c.afterHeader + "\r\n" + kShortScript);
  }
}

TEST(ServerEntry, WeaponAndArmorWriteTheirLevel) {
  ExpectEntries({
      {"weapon: kind, hand and weapon level even when 0",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 1);
         v.subType = Pick(SubtypeCatalogFor(1), 0);
         v.location = Pick(LocationCatalogFor(1), 0);
         v.weaponLevel = "0";
       },
       "\r\n    Type: Weapon\r\n    SubType: 1hSword\r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Locations:\r\n      Right_Hand: true\r\n    WeaponLevel: 0"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
      {"weapon without kind, empty weapon level written as 0",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 1);
         v.location = Pick(LocationCatalogFor(1), 2);
         v.weaponLevel = "";
         v.armorLevel = "";
       },
       "\r\n    Type: Weapon\r\n    SubType: \r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Locations:\r\n      Both_Hand: true\r\n    WeaponLevel: 0"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
      {"armor: empty armor level written as 0", [](FormValues& v) { v.armorLevel = ""; },
       "\r\n    Type: Armor\r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Locations:\r\n      Head_Top: true\r\n    ArmorLevel: 0"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
  });
}

TEST(ServerEntry, OtherMainTypesWriteNoLevel) {
  ExpectEntries({
      {"healing: no kind, location or level",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 4);
         v.location = {};
       },
       "\r\n    Type: Healing\r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
      {"card: location but no level",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 2);
         v.location = Pick(LocationCatalogFor(2), 7);
       },
       "\r\n    Type: Card\r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Locations:\r\n      Left_Hand: true"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
      {"shadow gear",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 3);
         v.location = Pick(LocationCatalogFor(3), 0);
       },
       "\r\n    Type: Shadowgear\r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Locations:\r\n      Shadow_Weapon: true"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
      {"nothing selected: empty type, no location",
       [](FormValues& v) {
         v.mainType = {};
         v.location = {};
       },
       "\r\n    Type: \r\n    Buy: 10000\r\n    Slots: 1"
       "\r\n    Refineable: true\r\n    Delay:\r\n      Duration: 100"},
  });
}

TEST(ServerEntry, OptionalLinesOnlyWhenSet) {
  FormValues values = DefaultFormValues();
  values.mainType = Pick(MainTypeCatalog(), 5);  // Etc: no location or level
  values.location = {};
  values.script = CodePageText(kShortScript);
  values.buyPrice = "0";
  values.sellPrice = "5";
  values.weight = "00";       // not exactly "0": set
  values.attackRange = " 0";  // likewise
  values.slots = "";
  values.equipLevelMin = "10";
  values.equipLevelMax = "0";
  values.view = "7";
  values.useDelay = "0";
  values.refineable = false;
  values.gender = 2;
  values.jobs = std::vector<bool>(24, false);
  values.jobs[1] = values.jobs[3] = true;
  values.flags = std::vector<bool>(7, true);
  values.trade = std::vector<bool>(9, false);
  values.trade[0] = values.trade[8] = true;
  EXPECT_EQ(BuildServerEntry(values),
            kHeader +
                "\r\n    Type: Etc"
                "\r\n    Sell: 5"
                "\r\n    Weight: 00"
                "\r\n    Range:  0"
                "\r\n    Jobs:\r\n      Novice: true\r\n      Swordman: true"
                "\r\n    Gender: Female"
                "\r\n    EquipLevelMin: 10"
                "\r\n    Refineable: false"
                "\r\n    View: 7"
                "\r\n    Flags:"
                "\r\n      BuyingStore: true\r\n      DeadBranch: true\r\n      Container: true"
                "\r\n      UniqueId: true\r\n      BindOnEquip: true\r\n      DropAnnounce: true"
                "\r\n      NoConsume: true"
                "\r\n    Trade:\r\n      Override: 99\r\n      NoMail: true"
                "\r\n" +
                kShortScript);

  values.gender = 1;
  EXPECT_NE(BuildServerEntry(values).find("\r\n    Gender: Male\r\n"), std::string::npos);
  values.gender = -1;
  EXPECT_EQ(BuildServerEntry(values).find("Gender"), std::string::npos);
}

TEST(ServerEntry, BlocksAreEmptyWithNothingChecked) {
  FormValues values = DefaultFormValues();
  EXPECT_EQ(BuildFlagsBlock(values), "");
  EXPECT_EQ(BuildTradeBlock(values), "");
  values.flags.clear();
  values.trade = std::vector<bool>(12, false);
  values.trade[11] = true;  // beyond the catalog: no line
  EXPECT_EQ(BuildFlagsBlock(values), "");
  EXPECT_EQ(BuildTradeBlock(values), "");
  values.trade[2] = true;
  EXPECT_EQ(BuildTradeBlock(values), "\r\n    Trade:\r\n      NoTrade: true");
}

TEST(ServerEntry, ScriptMarker) {
  struct Case {
    std::string script, written;
  };
  const std::vector<Case> cases = {
      {"      bonus bStr,1;", "    Script: |\r\n      bonus bStr,1;"},
      {"    Script: |\r\n      bonus bStr,1;", "    Script: |\r\n      bonus bStr,1;"},
      // The marker anywhere counts; the text is copied as typed.
      {"  # note\r\n    Script: |\r\n  x", "  # note\r\n    Script: |\r\n  x"},
      // A lone CR does not end a line for the server's reader: it is written as CR LF,
      // under the written marker and in the user's own block alike.
      {"a;\rb;", "    Script: |\r\n      a;\r\n      b;"},
      {"    Script: |\r      a;\r      b;\r\n", "    Script: |\r\n      a;\r\n      b;\r\n"},
      // A block with no text is left out; the user's text before it stays.
      {"  # note\r\n    Script: |\r\n \r\n", "  # note"},
      // Case and the four blanks matter; the text then goes under the written marker,
      // indented below it.
      {"    script: |", "    Script: |\r\n          script: |"},
      {"   Script: |", "    Script: |\r\n         Script: |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FormValues values = DefaultFormValues();
    values.script = CodePageText(c.script);
    const std::string entry = BuildServerEntry(values);
    const std::string tail = "\r\n    Delay:\r\n      Duration: 100\r\n" + c.written;
    ASSERT_GE(entry.size(), tail.size());
    EXPECT_EQ(entry.substr(entry.size() - tail.size()), tail);
  }
}

// No script text, however the box holds it: no Script line at all. An empty block
// would make the server's reader take the entries after it as the script.
TEST(ServerEntry, NoScriptTextWritesNoScriptLine) {
  FormValues values = DefaultFormValues();
  values.script.clear();
  const std::string withoutScript = BuildServerEntry(values);
  EXPECT_TRUE(withoutScript.ends_with("\r\n    Delay:\r\n      Duration: 100")) << withoutScript;
  for (const char* script :
       {"\r\n", "\n\n", "  \t \r\n   ", "    Script: |", "    Script: |\r\n",
        "    Script: |\r\n\r\n      \r\n", "    Script: |-\r\n", "\r\n    Script: |  \r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(script)));
    values.script = CodePageText(script);
    EXPECT_EQ(BuildServerEntry(values), withoutScript);
  }
}

std::string ReadFixture(const char* name) {
  const auto path = FixturePath(name);
  std::string content;
  EXPECT_FALSE(ReadRegularFile(FromFsPath(path), content).error) << path;
  return content;
}

// Lines at column 0 or with a few blanks are moved under the marker; deeper lines, empty
// lines and the line breaks (CR LF and a lone LF) stay as typed.
TEST(ServerEntry, ScriptWithoutMarkerIsIndentedUnderIt) {
  FormValues values = DefaultFormValues();
  values.script = CodePageText(ReadFixture("script_without_marker.txt"));
  ASSERT_FALSE(values.script.empty());
  EXPECT_EQ(BuildServerEntry(values), ReadFixture("script_without_marker.yml"));

  // The same lines under the user's own marker are the user's block: copied unchanged.
  values.script = CodePageText("    Script: |\r\n") + values.script;
  const std::string entry = BuildServerEntry(values);
  EXPECT_EQ(entry.substr(entry.size() - values.script.size()), values.script);
}

// A number box's value fills its line's placeholder as a replacement text: "$&" is the
// placeholder itself, "$$" one dollar sign; a dollar sign that names no group is literal.
TEST(ServerEntry, ValueFillsItsLineAsAReplacement) {
  struct Case {
    std::string value, written;
  };
  const std::vector<Case> cases = {
      {"5", "5"}, {"$&", "[Buy]"}, {"$$5", "$5"}, {"$5", "$5"}, {"$", "$"}, {Gbk("值"), Gbk("值")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FormValues values = DefaultFormValues();
    values.buyPrice = CodePageText(c.value);
    EXPECT_NE(BuildServerEntry(values).find("\r\n    Buy: " + c.written + "\r\n    Slots: "),
              std::string::npos);
  }
  // A two-line template: the whole of it stays around the value.
  FormValues values = DefaultFormValues();
  values.useDelay = "$&$$";
  EXPECT_NE(BuildServerEntry(values).find("\r\n    Delay:\r\n      Duration: [Duration]$\r\n"),
            std::string::npos);
}

TEST(ServerEntry, NameIsTrimmedAndEscaped) {
  struct Case {
    std::string name, written;
  };
  const std::vector<Case> cases = {
      {Gbk("  测试道具\xE3\x80\x80"), Gbk("测试道具")},
      {"Say \"hi\"", "Say \\\"hi\\\""},
      {"C:\\dir", "C:\\\\dir"},
      {"two\r\nlines", "two\\r\\nlines"},
      {"tab\there\x7F\x01", "tab\\x09here\\x7F\\x01"},
      // The second byte of this character is a backslash: written escaped, it reads
      // back as the same two bytes.
      {"\x81\x5C", "\x81\\\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormValues values = DefaultFormValues();
    values.itemName = CodePageText(c.name);
    EXPECT_NE(BuildServerEntry(values).find("\r\n    Name: \"" + c.written + "\"\r\n    Type: "),
              std::string::npos);
  }
}

}  // namespace
}  // namespace itemsmith
