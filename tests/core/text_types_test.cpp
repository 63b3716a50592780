// Code-page text is a type of its own: UTF-8 and plain bytes do not become code-page text
// without a conversion or an explicit CodePageText(...), and code-page text does not join
// a plain string (a message, a path) without one either. Checked while compiling.

#include "platform/text_types.h"

#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "model/form_values.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

template <typename Left, typename Right>
concept Addable = requires(Left left, Right right) {
  left + right;
};

template <typename Field, typename Value>
concept Assignable = requires(Field field, Value value) {
  field = value;
};

// Nothing that may hold UTF-8 becomes code-page text by itself...
static_assert(!std::is_convertible_v<std::string, CodePageText>);
static_assert(!std::is_convertible_v<std::string_view, CodePageText>);
static_assert(!std::is_convertible_v<const char*, CodePageText>);
static_assert(!std::is_assignable_v<CodePageText&, std::string>);
static_assert(!std::is_assignable_v<CodePageText&, std::string_view>);
static_assert(!Assignable<decltype(FormValues::itemName)&, const std::string&>);
static_assert(!std::is_constructible_v<const CodePageText&, const std::string&>);
// ...only a caller who vouches for the bytes makes it so.
static_assert(std::is_constructible_v<CodePageText, std::string>);
static_assert(std::is_constructible_v<CodePageText, std::string_view>);
static_assert(std::is_same_v<decltype(Utf8ToCodePage("")), CodePageText>);

// Code-page text joins only code-page text; next to a plain string or a literal it is
// two encodings in one text, which has to be said (bytes(), CodePageToUtf8).
static_assert(std::is_same_v<decltype(std::declval<CodePageText>() + std::declval<CodePageText>()),
                             CodePageText>);
static_assert(!Addable<std::string, CodePageText>);
static_assert(!Addable<CodePageText, std::string>);
static_assert(!Addable<const char*, CodePageText>);
static_assert(!Addable<CodePageText, const char*>);
static_assert(!Addable<const char (&)[3], CodePageText>);
static_assert(!Addable<CodePageText, const char (&)[3]>);

// Paths are the file system's bytes: no code-page text in a path field.
static_assert(std::is_same_v<decltype(FormValues::clientFilePath), NativePath>);
static_assert(!std::is_same_v<NativePath, CodePageText>);

TEST(CodePageText, AsciiLiteralsAreCodePageTextAsWritten) {
  // ASCII reads the same in both encodings: such a literal is taken as it is (a literal
  // with any other byte does not compile).
  CodePageText text("Id: ");
  text += "7";
  text += '\r';
  text = text + CodePageText("\n");
  EXPECT_EQ(text.bytes(), "Id: 7\r\n");
  EXPECT_EQ(text.substr(0, 2), CodePageText("Id"));
  static_assert(std::is_same_v<decltype(text.substr(0, 2)), CodePageText>);
}

TEST(CodePageText, ChineseGoesThroughTheConversion) {
  const CodePageText name = Utf8ToCodePage("测试") + CodePageText(" 1");
  EXPECT_EQ(name.bytes(), "\xB2\xE2\xCA\xD4 1");
  EXPECT_EQ(CodePageToUtf8(name), "测试 1");
}

}  // namespace
}  // namespace itemsmith
