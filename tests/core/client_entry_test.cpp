/*
 * Checks the client record built from the form's values. It covers the whole record for the
 * default form and the description lines shaped by main type, levels, jobs and typed text. It also
 * covers the job block and label list, how typed values are kept, trimmed or made zero, and how
 * quotes, backslashes and line breaks are escaped. DescriptionIn cuts the description out of a
 * record so most cases compare only those lines.
 */
#include "entries/client_entry.h"

#include <gtest/gtest.h>

#include "model/catalogs.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Converts a UTF-8 literal to code page text, so expectations stay readable.
CodePageText Gbk(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// The selection of a catalog item at index; index must be a position in the catalog.
Selection Pick(const Catalog& catalog, int index) {
  return {index, catalog[static_cast<size_t>(index)]};
}

// A check list of count boxes with the given positions ticked; each position must be below count.
std::vector<bool> Checked(size_t count, std::initializer_list<size_t> positions) {
  std::vector<bool> checked(count, false);
  for (size_t p : positions) checked[p] = true;
  return checked;
}

// The description lines of a record: what stands between the identified description's
// opening brace and the line that closes it.
std::string DescriptionIn(const std::string& record) {
  // The leading CR LF and two tabs keep this from matching inside the unidentifiedDescriptionName
  // key, which holds the same words after "un".
  const std::string open = "\r\n\t\tidentifiedDescriptionName = {";
  const size_t begin = record.find(open);
  // Searched from the opening, so the first closing line after it is found; description lines
  // carry three tabs and cannot match it.
  const size_t end = record.find("\r\n\t\t},", begin);
  if (begin == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no description in " << record;
    return {};
  }
  // The result starts with the first line's CR LF and stops before the closing line's, so a
  // description with no lines gives an empty string.
  return record.substr(begin + open.size(), end - begin - open.size());
}

// The weight sits as typed between the two colour codes: the default's "0" gives ^7777770^000000.
TEST(ClientEntry, DefaultFormGivesTheWholeRecord) {
  EXPECT_EQ(BuildClientEntry(DefaultFormValues()),
            Gbk("\r\n\t[2000001] = {"
                "\r\n\t\tunidentifiedDiSPlayName = \"测试道具\","
                "\r\n\t\tunidentifiedResourceName = \"荤苞\","
                "\r\n\t\tunidentifiedDescriptionName = {},"
                "\r\n\t\tidentifiedDiSPlayName = \"测试道具\","
                "\r\n\t\tidentifiedResourceName = \"荤苞\","
                "\r\n\t\tidentifiedDescriptionName = {"
                "\r\n\t\t\t\"简朴美丽的发冠.\","
                "\r\n\t\t\t\"MaxHP +1000\","
                "\r\n\t\t\t\"MaxSP +1000\","
                "\r\n\t\t\t\"系    类：防具\","
                "\r\n\t\t\t\"装    备：头上\","
                "\r\n\t\t\t\"重    量: ^7777770^000000\","
                "\r\n\t\t},"
                "\r\n\t\tslotCount = 1,"
                "\r\n\t\tClassNum = 0"
                "\r\n\t},"));
}

// A change to the default form (its description emptied) and the description it makes.
struct DescriptionCase {
  const char* name;
  void (*change)(FormValues&);
  const char* description;  // UTF-8
};

// Each case starts from the default form with its description cleared, so only generated lines
// remain.
void ExpectDescriptions(const std::vector<DescriptionCase>& cases) {
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormValues values = DefaultFormValues();
    values.description.clear();
    c.change(values);
    EXPECT_EQ(DescriptionIn(BuildClientEntry(values)), Gbk(c.description));
  }
}

TEST(ClientEntry, DescriptionFollowsTheMainType) {
  ExpectDescriptions({
      {"weapon names its kind and hand",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 1);
         v.subType = Pick(SubtypeCatalogFor(1), 0);
         v.location = Pick(LocationCatalogFor(1), 2);
       },
       "\r\n\t\t\t\"系    类：武器\",\r\n\t\t\t\"类    型：单手剑\","
       "\r\n\t\t\t\"装    备：双手\",\r\n\t\t\t\"重    量: ^7777770^000000\","},
      {"healing has no location",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 4);
         v.location = {};
       },
       "\r\n\t\t\t\"系    类：恢复\",\r\n\t\t\t\"重    量: ^7777770^000000\","},
      {"card names its slot but no kind",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), 2);
         // A subtype is set, yet the card's description gets no kind line: here the kind line
         // comes with the weapon main type, not with the subtype alone.
         v.subType = Pick(SubtypeCatalogFor(1), 3);
         v.location = Pick(LocationCatalogFor(2), 21);
       },
       "\r\n\t\t\t\"系    类：卡片\",\r\n\t\t\t\"装    备：影子首饰左\","
       "\r\n\t\t\t\"重    量: ^7777770^000000\","},
      {"no main type still writes the type line",
       [](FormValues& v) {
         v.mainType = {};
         // An empty weight leaves the colour codes side by side, unlike an empty slot box, which
         // becomes 0.
         v.weight = "";
       },
       "\r\n\t\t\t\"系    类：\",\r\n\t\t\t\"重    量: ^777777^000000\","},
  });
}

TEST(ClientEntry, DescriptionAddsLevelsJobsAndTheUsersLines) {
  ExpectDescriptions({
      {"levels written when set; \"00\" counts as set",
       [](FormValues& v) {
         // "00" is written as typed, while "0" and an empty box leave their level out; level lines
         // go between the location and the weight.
         v.equipLevelMin = "00";
         v.equipLevelMax = "99";
         v.weight = "150";
       },
       "\r\n\t\t\t\"系    类：防具\",\r\n\t\t\t\"装    备：头上\",\r\n\t\t\t\"最低等级：00\","
       "\r\n\t\t\t\"最高等级：99\",\r\n\t\t\t\"重    量: ^777777150^000000\","},
      {"empty levels are not set",
       [](FormValues& v) {
         v.equipLevelMin = "";
         v.equipLevelMax = "0";
       },
       "\r\n\t\t\t\"系    类：防具\",\r\n\t\t\t\"装    备：头上\","
       "\r\n\t\t\t\"重    量: ^7777770^000000\","},
      {"job labels joined by a bar",
       [](FormValues& v) {
         // Position 7 shows the description label 炼金术士, not the list label 炼金, and the job line
         // follows the weight.
         v.jobs = Checked(24, {1, 3, 7});
       },
       "\r\n\t\t\t\"系    类：防具\",\r\n\t\t\t\"装    备：头上\","
       "\r\n\t\t\t\"重    量: ^7777770^000000\",\r\n\t\t\t\"职业：初心者|剑士|炼金术士\","},
      {"empty lines dropped, blank lines kept",
       [](FormValues& v) { v.description = Gbk("甲\r\n\r\n  \r\n乙\r\n"); },
       "\r\n\t\t\t\"甲\",\r\n\t\t\t\"  \",\r\n\t\t\t\"乙\",\r\n\t\t\t\"系    类：防具\","
       "\r\n\t\t\t\"装    备：头上\",\r\n\t\t\t\"重    量: ^7777770^000000\","},
  });
}

// The box's lines are cut at CR LF only, and each non-empty one is a line of its own.
TEST(ClientEntry, DescriptionLinesAreCutAtCrLf) {
  struct Case {
    std::string typed, lines;
  };
  const std::vector<Case> cases = {
      {"one", "\r\n\t\t\t\"one\","},
      {"one\r\ntwo\r\n", "\r\n\t\t\t\"one\",\r\n\t\t\t\"two\","},
      {"\r\n\r\n", ""},
      // A lone LF or CR stays inside its line, escaped.
      {"a\nb\rc", "\r\n\t\t\t\"a\\nb\\rc\","},
      // A stray lead byte before CR LF does not swallow the line break.
      {"a\x81\r\nb", "\r\n\t\t\t\"a\x81\",\r\n\t\t\t\"b\","},
  };
  FormValues values = DefaultFormValues();
  values.description.clear();
  const std::string fixedLines = DescriptionIn(BuildClientEntry(values));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    // The typed bytes go in unconverted, so the stray 0x81 reaches the builder as is; cutting must
    // not pair it with the CR after it.
    values.description = CodePageText(c.typed);
    EXPECT_EQ(DescriptionIn(BuildClientEntry(values)), c.lines + fixedLines);
  }
}

TEST(ClientEntry, JobBlockAndLabelList) {
  struct Case {
    std::vector<bool> jobs;
    std::string serverBlock;
    const char* labels;  // UTF-8
  };
  // An empty list, or one with position 0 ticked, gives no block and no labels; positions past the
  // catalog's 24 jobs are ignored, so {2, 27} writes one job.
  const std::vector<Case> cases = {
      {Checked(24, {}), "", ""},
      {{}, "", ""},
      {Checked(24, {1, 3}), "\r\n    Jobs:\r\n      Novice: true\r\n      Swordman: true",
       "初心者|剑士"},
      {Checked(24, {0, 1, 3}), "", ""},  // all jobs wins over single ones
      {Checked(24, {16, 17}), "\r\n    Jobs:\r\n      Sage: true\r\n      Wizard: true",
       "贤者|巫师"},
      {Checked(24, {23}), "\r\n    Jobs:\r\n      SoulLinker: true", "悟灵士"},
      // A list longer than the catalog: the extra positions have no job.
      {Checked(30, {2, 27}), "\r\n    Jobs:\r\n      SuperNovice: true", "超级初心者"},
  };
  for (const Case& c : cases) {
    FormValues values = DefaultFormValues();
    values.jobs = c.jobs;
    // The server block puts each job key on its own line with ": true" under "Jobs:", and the
    // labels are joined by a bar.
    const JobTexts jobs = BuildJobs(values);
    EXPECT_EQ(jobs.serverBlock, c.serverBlock);
    EXPECT_EQ(jobs.labelList, Gbk(c.labels));
  }
}

TEST(ClientEntry, ValuesAsTypedTrimmedOrZero) {
  FormValues values = DefaultFormValues();
  values.itemId = "501 ";                              // kept as typed
  values.itemName = Gbk("\xE3\x80\x80 Red Potion  ");  // full-width and ASCII blanks
  values.modelName = " apple ";
  values.slots = "";  // an empty integer box means 0
  values.view = "";
  values.description.clear();
  const std::string record = BuildClientEntry(values);
  // The identifier keeps its trailing blank, while the name loses both the full-width and the
  // ASCII blanks around it.
  EXPECT_NE(record.find("\r\n\t[501 ] = {"), std::string::npos);
  EXPECT_NE(record.find("\r\n\t\tidentifiedDiSPlayName = \"Red Potion\","), std::string::npos);
  EXPECT_NE(record.find("\r\n\t\tunidentifiedResourceName = \"apple\","), std::string::npos);
  EXPECT_NE(record.find("\r\n\t\tslotCount = 0,\r\n\t\tClassNum = 0\r\n\t},"), std::string::npos);

  values.slots = "0";
  values.view = "abc";
  const std::string typed = BuildClientEntry(values);
  // The view is written as typed, with no check that it is a number.
  EXPECT_NE(typed.find("slotCount = 0,\r\n\t\tClassNum = abc\r\n"), std::string::npos);

  // Replacements run in order over the whole record: a name holding a later
  // placeholder gets that value.
  values.itemName = Gbk("Box【View】");
  // The name is placed first, and the later replacement finds the view placeholder inside it:
  // "Box【View】" with view "abc" gives "Boxabc".
  EXPECT_NE(BuildClientEntry(values).find("identifiedDiSPlayName = \"Boxabc\","),
            std::string::npos);
}

TEST(ClientEntry, QuotedValuesAreEscaped) {
  // 0x81 0x5C is one character whose second byte is a backslash.
  FormValues values = DefaultFormValues();
  values.itemName = CodePageText(std::string("Say \"hi\" \\ \x81\x5C"));
  values.modelName = "a\"b";
  values.description = "C:\\path\r\nline with \"quote\"\r\nbare\nfeed\rreturn";
  values.weight = "1\"";
  values.mainType = {0, CodePageText("Armor|\"x\"")};
  const std::string record = BuildClientEntry(values);

  // Escaping works byte by byte: the trail byte 0x5C of 0x81 0x5C is doubled like any other
  // backslash.
  EXPECT_NE(record.find("identifiedDiSPlayName = \"Say \\\"hi\\\" \\\\ \x81\\\\\","),
            std::string::npos);
  EXPECT_NE(record.find("identifiedResourceName = \"a\\\"b\","), std::string::npos);
  // Within one CR LF line a backslash is doubled, and a bare LF or CR becomes backslash n or
  // backslash r.
  EXPECT_EQ(DescriptionIn(record), Gbk("\r\n\t\t\t\"C:\\\\path\","
                                       "\r\n\t\t\t\"line with \\\"quote\\\"\","
                                       "\r\n\t\t\t\"bare\\nfeed\\rreturn\","
                                       "\r\n\t\t\t\"系    类：\\\"x\\\"\","
                                       "\r\n\t\t\t\"装    备：头上\","
                                       "\r\n\t\t\t\"重    量: ^7777771\\\"^000000\","));
  // No raw line break is left inside any quoted string: every LF of the record starts
  // one of its own lines.
  for (size_t lf = record.find('\n'); lf != std::string::npos; lf = record.find('\n', lf + 1)) {
    // Each LF must follow a CR and precede a tab, so every line of the record starts with a tab
    // and none splits a quoted string.
    ASSERT_GT(lf, 0u);
    EXPECT_EQ(record[lf - 1], '\r');
    EXPECT_EQ(record[lf + 1], '\t') << "at " << lf;
  }
}

}  // namespace
}  // namespace itemsmith
