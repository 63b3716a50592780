/*
 * Tests DecodeInputText, which takes raw file bytes, an encoding choice and a file name. It
 * returns the text converted to the code page with a UTF-8 label for the encoding used, or a
 * kInvalidInput status that names the file, the line and the character at fault. Detection accepts
 * GBK, UTF-8 with or without BOM, and ASCII. Windows-1252 is read only when it is asked for.
 */
#include "platform/input_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Expected texts are written as UTF-8 literals and converted to the code page that DecodeInputText
// returns.
CodePageText G(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// The label shows what was used: a BOM is stripped and named, and a forced encoding gets its own
// suffix.
TEST(InputText, ReadsEachEncodingAsItIsAndSaysWhich) {
  const struct {
    const char* name;
    std::string bytes;
    InputEncoding encoding;
    std::string text;  // in the code page
    const char* encodingUsed;
  } cases[] = {
      {"GBK", G("White_Rabbit--1656--[时装]小白兔\r\n"), InputEncoding::kDetect,
       G("White_Rabbit--1656--[时装]小白兔\r\n"), "GBK"},
      {"UTF-8", "Caf\xC3\xA9_Hat--1--\xE5\xB8\xBD\n", InputEncoding::kDetect,
       G("Café_Hat--1--帽\n"), "UTF-8"},
      {"UTF-8 with BOM", "\xEF\xBB\xBFHat--1--\xE5\xB8\xBD", InputEncoding::kDetect,
       G("Hat--1--帽"), "UTF-8（带 BOM）"},
      {"ASCII", "Hat--1--Cap\n", InputEncoding::kDetect, "Hat--1--Cap\n", "ASCII"},
      {"forced GBK", G("帽子"), InputEncoding::kGbk, G("帽子"), "GBK（指定）"},
      {"forced UTF-8", "\xE5\xB8\xBD", InputEncoding::kUtf8, G("帽"), "UTF-8（指定）"},
      {"forced Windows-1252", "Caf\xE9_Hat", InputEncoding::kWindows1252, G("Café_Hat"),
       "Windows-1252（指定）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedInput> decoded = DecodeInputText(c.bytes, c.encoding, "lines.txt");
    ASSERT_TRUE(decoded.ok()) << decoded.status.message();
    EXPECT_EQ(decoded.value.text, c.text);
    EXPECT_EQ(decoded.value.encodingUtf8, c.encodingUsed);
  }
}

// These bytes are valid in the code page as well, so detection alone chooses UTF-8 and labels it
// as automatically detected.
TEST(InputText, ATextValidInBothIsDecidedByTheDetector) {
  // The UTF-8 bytes of "白兔帽子说明" also read as six GBK characters.
  const std::string utf8 =
      "\xE7\x99\xBD\xE5\x85\x94\xE5\xB8\xBD\xE5\xAD\x90"
      "\xE8\xAF\xB4\xE6\x98\x8E";
  ASSERT_TRUE(IsValidCodePage(utf8));
  const Result<DecodedInput> decoded = DecodeInputText(utf8, InputEncoding::kDetect, "x");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value.text, G("白兔帽子说明"));
  EXPECT_EQ(decoded.value.encodingUtf8, "UTF-8（自动识别）");
}

TEST(InputText, RefusesWhatCannotBeWrittenNamingWhereAndWhy) {
  const struct {
    const char* name;
    std::string bytes;
    InputEncoding encoding;
    const char* why;
  } cases[] = {
      {"UTF-16 with mark", std::string("\xFF\xFEH\0a\0t\0", 8), InputEncoding::kDetect,
       "lines.txt: 是 UTF-16 或二进制文件"},
      {"UTF-16 without mark", std::string("H\0a\0t\0", 6), InputEncoding::kDetect, "UTF-16"},
      {"Windows-1252 not forced", "Caf\xE9 Hat--1--Cap\n", InputEncoding::kDetect,
       "既不是 GBK 也不是 UTF-8 文本"},
      {"Windows-1252 that is GBK by chance", "Caf\xE9_Hat--1--Cap\nBl\xE9_Hat--2--Cap\n",
       InputEncoding::kDetect, "既不是 GBK 也不是 UTF-8 文本"},
      {"Hangul", "Hat--1--\xED\x95\x9C\n", InputEncoding::kDetect,
       "第 1 行第 9 个字符（U+D55C）在 GBK 中没有"},
      {"emoji on line 2", "a\nb--\xF0\x9F\x98\x80\n", InputEncoding::kUtf8,
       "第 2 行第 4 个字符（U+1F600）"},
      {"invalid UTF-8 forced", "ok\n\xC3(", InputEncoding::kUtf8,
       "第 2 行第 1 个字符不是有效的 UTF-8"},
      {"invalid GBK forced", "ab\xFF", InputEncoding::kGbk, "第 1 行第 3 个字符不是有效的 GBK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedInput> decoded = DecodeInputText(c.bytes, c.encoding, "lines.txt");
    ASSERT_FALSE(decoded.ok());
    // Every refusal, whatever its cause, has the same error code; only the message tells the cases
    // apart.
    EXPECT_EQ(decoded.status.code(), ToolError::kInvalidInput);
    EXPECT_NE(decoded.status.message().find(c.why), std::string::npos) << decoded.status.message();
  }
}

}  // namespace
}  // namespace itemsmith
