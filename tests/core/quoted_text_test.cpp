/*
 * Checks QuoteFileText, which turns code-page file bytes into UTF-8 for messages, against a table
 * of inputs and expected outputs. The cases show that at most 80 characters are kept, with an
 * ellipsis appended when more follow. They also show that a two-byte code-page character counts as
 * one, and that control bytes, lone lead bytes and 0xFF become backslash escapes that also count
 * as one.
 */
#include "platform/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// What a message shows of file content (code page in, UTF-8 out): cut between
// characters, escaped, marked.
TEST(QuoteFileText, CutsAtACharacterBoundaryAndEscapesControlBytes) {
  const std::string ellipsis = "…";
  // Made from UTF-8 so the cases hold real code-page bytes; the assertion guards the two-byte
  // length that the straddle case depends on.
  const std::string hat = Utf8ToCodePage("帽");  // two bytes in the code page
  ASSERT_EQ(hat.size(), 2u);
  const std::string shownHat = "帽";  // three bytes in UTF-8
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"empty", "", ""},
      {"short", "Header:", "Header:"},
      {"exactly 80", std::string(80, 'a'), std::string(80, 'a')},
      {"81 is cut", std::string(81, 'a'), std::string(80, 'a') + ellipsis},
      {"megabytes", std::string(4 << 20, 'x'), std::string(80, 'x') + ellipsis},
      {"GBK fills the 80th place", std::string(79, 'a') + hat + "b",
       std::string(79, 'a') + shownHat + ellipsis},
      {"GBK straddles the cut", std::string(80, 'a') + hat, std::string(80, 'a') + ellipsis},
      {"GBK counts one each", hat + hat + hat, shownHat + shownHat + shownHat},
      {"control bytes", "a\tb\x1b[31m\r\n\x7f", "a\\tb\\x1b[31m\\r\\n\\x7f"},
      {"escapes count one each", std::string(81, '\x01'),
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\\x01";
         return s + "…";
       }()},
      {"lone lead byte at the end", "ab\x81", "ab\\x81"},
      {"lead byte before a control byte", "\xB1\n", "\\xb1\\n"},
      {"0xFF", "a\xff", "a\\xff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteFileText(c.bytes), c.shown) << c.name;
    EXPECT_TRUE(IsValidUtf8(QuoteFileText(c.bytes))) << c.name;
  }
}

}  // namespace
}  // namespace itemsmith
