// The fast fills against the general paths they stand for, on random templates and
// values built from the pieces that matter: brackets, line breaks, dollar rules, the
// full-width bracket's lead byte 0xA1, double-byte characters and stray lead bytes.

#include "entries/template_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "extract/regex_object.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

CodePageText Gbk(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// Joins 0 to `maxPieces` pieces drawn from `pool`.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pool, int maxPieces) {
  std::uniform_int_distribution<int> count(0, maxPieces);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::string text;
  for (int n = count(random); n > 0; --n) text += pool[pick(random)];
  return text;
}

std::string FilledByRegex(std::string_view templateText, std::string_view value) {
  RegexObject regex;
  regex.Create("\\[.*?\\]", templateText);
  return regex.ReplaceMatches(value);
}

TEST(TemplateFill, BracketsFilledAsThePatternFillsThem) {
  const std::vector<std::string> templatePieces = {
      "[",  "]",  "[x]",     "Buy: ",   "\r\n", "\r",    "\n",  "a", " ", std::string(1, '\0'),
      "[[", "]]", Gbk("名"), Gbk("【"), "\x81", "\x81[", "\xA1"};
  const std::vector<std::string> valuePieces = {"5",  "$",       "$1",   "$&",       "$$",
                                                "$0", "$12",     "[",    "]",        "\r\n",
                                                "\\", Gbk("值"), "\x81", "\x81\x5C", "a"};
  std::mt19937 random(12);
  bool declined = false;
  for (int i = 0; i < 3000; ++i) {
    const std::string templateText = RandomText(random, templatePieces, 8);
    const std::string value = RandomText(random, valuePieces, 4);
    SCOPED_TRACE(testing::PrintToString(templateText) + " <- " + testing::PrintToString(value));
    const std::string expected = FilledByRegex(templateText, value);

    std::string fast = "kept";
    const bool filled = BracketTemplate(templateText).AppendFilled(fast, value);
    const bool singleBytes = std::all_of(templateText.begin(), templateText.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    });
    // It declines only for a dollar sign in the value or a double-byte template, and
    // then leaves the buffer alone.
    EXPECT_EQ(filled, singleBytes && value.find('$') == std::string::npos);
    EXPECT_EQ(fast, filled ? "kept" + expected : "kept");
    declined = declined || !filled;
  }
  EXPECT_TRUE(declined);
}

// What the fill and the pattern it stands for do with a template; where the fill
// declines, the pattern alone answers.
TEST(TemplateFill, EveryBracketedRunTakesTheValue) {
  struct Case {
    std::string templateText, value, filled;
  };
  const std::vector<Case> cases = {
      {"\r\n    Buy: [Buy]", "5", "\r\n    Buy: 5"},
      {"[a] and [b]", "x", "x and x"},
      {"no placeholder", "x", "no placeholder"},
      {"[[x]]", "v", "v]"},         // shortest run
      {"[a\r\n]", "v", "[a\r\n]"},  // a run does not cross a line break
      {"[" + Gbk("名称").bytes() + "]", Gbk("值").bytes(), Gbk("值").bytes()},
      {"Buy: [Buy]", "$&", "Buy: [Buy]"},
      {"Buy: [Buy]", "$$5", "Buy: $5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.templateText) + " <- " + c.value);
    EXPECT_EQ(FilledByRegex(c.templateText, c.value), c.filled);
    std::string fast;
    if (BracketTemplate(c.templateText).AppendFilled(fast, c.value)) {
      EXPECT_EQ(fast, c.filled);
    }
  }
}

// Placeholders are code-page text; these tests build them as bytes.
std::vector<CodePageText> AsCodePage(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

TEST(TemplateFill, OnePassGivesWhatTheChainedReplacementsGive) {
  const std::vector<std::string> placeholderPool = {Gbk("【ID】"), Gbk("【名称】"), Gbk("【模型】"),
                                                    "[ID]",        "[Name]",        "ID",
                                                    Gbk("称】"),   "\xA1",          "\x81"};
  std::vector<std::string> templatePieces = placeholderPool;
  for (const char* piece : {"\r\n\t", " = {", "\"", "[", "]", "a", "\x81", "\x81\x81", "\xA1"}) {
    templatePieces.emplace_back(piece);
  }
  for (const char* utf8 : {"【名", "名", "【", "说明"}) templatePieces.push_back(Gbk(utf8));
  std::vector<std::string> valuePieces = placeholderPool;
  for (const char* piece : {"2000001", "x", "[", "$1", "\x81", "\x81\x5C", "\xA1\xA1", "ID"}) {
    valuePieces.emplace_back(piece);
  }
  for (const char* utf8 : {"测试道具", "称】", "道"}) valuePieces.push_back(Gbk(utf8));

  std::mt19937 random(9);
  std::uniform_int_distribution<size_t> pick(0, placeholderPool.size() - 1);
  std::uniform_int_distribution<int> count(1, 5);
  int onePass = 0;
  int chained = 0;
  for (int i = 0; i < 4000; ++i) {
    std::vector<std::string> placeholders;
    for (int n = count(random); n > 0; --n) placeholders.push_back(placeholderPool[pick(random)]);
    const std::string text = RandomText(random, templatePieces, 12);
    std::vector<std::string> values;
    for (size_t n = 0; n < placeholders.size(); ++n) {
      values.push_back(RandomText(random, valuePieces, 3));
    }
    SCOPED_TRACE(testing::PrintToString(text) + " / " + testing::PrintToString(placeholders) +
                 " <- " + testing::PrintToString(values));

    const ChainedTemplate chain(text, AsCodePage(placeholders));
    std::string filled = "kept";
    chain.AppendFilled(filled, Views(values));
    EXPECT_EQ(filled, "kept" + ReplaceInTurn(text, Views(placeholders), Views(values)));
    ++(chain.FillsInOnePass(Views(values)) ? onePass : chained);
  }
  // Both ways were taken, so both were compared.
  EXPECT_GT(onePass, 0);
  EXPECT_GT(chained, 0);
}

TEST(TemplateFill, ChainedReplacementsReachIntoEarlierValues) {
  const std::vector<std::string> placeholders = {Gbk("【ID】"), Gbk("【名称】")};
  const ChainedTemplate chain(Gbk("[【ID】] \"【名称】\""), AsCodePage(placeholders));
  struct Case {
    std::vector<std::string> values;
    std::string filled;
    bool onePass;
  };
  const std::vector<Case> cases = {
      {{"7", Gbk("刀")}, Gbk("[7] \"刀\""), true},
      // An identifier holding the name's placeholder has it replaced too.
      {{Gbk("【名称】"), Gbk("刀")}, Gbk("[刀] \"刀\""), false},
      // A stray lead byte at the end of the identifier takes the "]" after it as its
      // trail byte; the name's placeholder still stands on a character boundary.
      {{"7\x81", "x"}, "[7\x81] \"x\"", false},
      // The last value is searched by no later replacement.
      {{"7", Gbk("【ID】")}, Gbk("[7] \"【ID】\""), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    std::string filled;
    chain.AppendFilled(filled, Views(c.values));
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(chain.FillsInOnePass(Views(c.values)), c.onePass);
  }
}

}  // namespace
}  // namespace itemsmith
