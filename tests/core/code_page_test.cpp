#include "platform/code_page.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <iconv.h>
#endif

#include <map>
#include <string>

namespace itemsmith {
namespace {

TEST(CodePage, ConvertsChineseBothWays) {
  // The model name default: four GBK bytes that read as two characters.
  EXPECT_EQ(Utf8ToCodePage("荤苞"), "\xBB\xE7\xB0\xFA");
  EXPECT_EQ(CodePageToUtf8("\xBB\xE7\xB0\xFA"), "荤苞");
  EXPECT_EQ(CodePageToUtf8(Utf8ToCodePage("测试道具 ABC")), "测试道具 ABC");
}

TEST(CodePage, UserDefinedAreasRoundTrip) {
  // glibc's CP936 rejects these; code page 936 maps them to private-use characters.
  for (const char* bytes : {"\xAA\xA1", "\xF8\xFE", "\xA1\x40", "\xA7\xA0"}) {
    const std::string utf8 = CodePageToUtf8(bytes);
    EXPECT_NE(utf8, "\xEF\xBF\xBD") << "bytes decoded as invalid";
    EXPECT_EQ(Utf8ToCodePage(utf8), bytes);
  }
  EXPECT_EQ(CodePageToUtf8("\xAA\xA1"), "\xEE\x80\x80");  // U+E000
}

TEST(CodePage, UnmappableCharacterBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToCodePage("a😀b"), "a?b");  // never a four-byte GB18030 sequence
  EXPECT_EQ(Utf8ToCodePage("한"), "?");
  EXPECT_EQ(Utf8ToCodePage("x\xFFy"), "x?y");  // invalid UTF-8
  EXPECT_EQ(Utf8ToCodePage("€"), "\x80");
}

TEST(CodePage, InvalidBytesDecodeWithoutCrash) {
  EXPECT_EQ(CodePageToUtf8("\xFF"), "\xEF\xBF\xBD");
  EXPECT_EQ(CodePageToUtf8("a\x81"), "a\xEF\xBF\xBD");  // lead byte at the end
  EXPECT_EQ(CodePageToUtf8("\x81\x30"),
            "\xEF\xBF\xBD"
            "0");
  EXPECT_EQ(CodePageToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CodePage, CodePointsAreLosslessForAnyBytes) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (int lead = 0x81; lead <= 0xFE; lead += 7) {
    for (int trail = 0x30; trail <= 0xFF; trail += 3) {
      every += static_cast<char>(lead);
      every += static_cast<char>(trail);
    }
  }
  EXPECT_EQ(CodePointsToCodePage(CodePageToCodePoints(every)), every);

  // Every pair of the table, one at a time: were two pairs to decode to the same
  // character, text shown in the window would be saved as the other pair's bytes.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(CodePointsToCodePage(CodePageToCodePoints(pair)), pair);
      if (CodePageToCodePoints(pair).size() == 1) {
        ASSERT_EQ(Utf8ToCodePage(CodePageToUtf8(pair)), pair);
      }
    }
  }
  // A valid character is one code point, so a regex "." never splits it.
  EXPECT_EQ(CodePageToCodePoints(Utf8ToCodePage("测试")).size(), 2u);
}

#ifndef _WIN32
// The table is the same bytes in every build (generated on the build machine), so its
// comparison with iconv runs where iconv is: MinGW has none.

// The one character iconv decodes `pair` to, or 0 when it gives an error or anything else.
char32_t IconvDecode(iconv_t converter, const std::string& pair) {
  char32_t out[2] = {0, 0};
  char* in = const_cast<char*>(pair.data());
  size_t inLeft = pair.size();
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof(out);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
  return inLeft == 0 && outLeft == sizeof(char32_t) ? out[0] : 0;
}

// UTF-8 of one code point, as iconv writes it.
std::string Utf8Of(iconv_t converter, char32_t cp) {
  char* in = reinterpret_cast<char*>(&cp);
  size_t inLeft = sizeof cp;
  char out[8];
  char* outPtr = out;
  size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return {};
  return std::string(out, sizeof out - outLeft);
}

// The table is generated at build time; it must say what iconv says, asked one pair at a
// time: CP936, and GB18030 for the pairs CP936 rejects (the user-defined areas). A pair
// never stands for ASCII or the euro sign (the single byte 0x80). Every character of
// Unicode then encodes to the first pair that decodes to it, or to "?".
TEST(CodePage, TableAgreesWithIconvForEveryPairAndCharacter) {
  const iconv_t cp936 = iconv_open("UCS-4LE", "CP936");
  const iconv_t gb18030 = iconv_open("UCS-4LE", "GB18030");
  ASSERT_NE(cp936, reinterpret_cast<iconv_t>(-1));
  ASSERT_NE(gb18030, reinterpret_cast<iconv_t>(-1));
  std::map<char32_t, std::string> encodings;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      char32_t expected = IconvDecode(cp936, pair);
      if (expected == 0) expected = IconvDecode(gb18030, pair);
      if (expected < 0x80 || expected == 0x20AC || trail == 0x7F) expected = 0;
      const std::u32string points = CodePageToCodePoints(pair);
      if (expected != 0) {
        ASSERT_EQ(points, std::u32string(1, expected)) << std::hex << lead << " " << trail;
        encodings.emplace(expected, pair);  // the first pair wins
      } else {
        ASSERT_EQ(points.size(), 2u) << std::hex << lead << " " << trail;
        ASSERT_EQ(points[0], 0x10FF00u + lead) << std::hex << lead << " " << trail;
      }
    }
  }
  iconv_close(cp936);
  iconv_close(gb18030);
  EXPECT_GT(encodings.size(), 23000u);

  const iconv_t toUtf8 = iconv_open("UTF-8", "UCS-4LE");
  ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1));
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const auto found = encodings.find(cp);
    const std::string expected = cp == 0x20AC               ? "\x80"
                                 : found != encodings.end() ? found->second
                                                            : "?";
    ASSERT_EQ(Utf8ToCodePage(Utf8Of(toUtf8, cp)), expected)
        << std::hex << static_cast<uint32_t>(cp);
  }
  iconv_close(toUtf8);
}
#endif

}  // namespace
}  // namespace itemsmith
