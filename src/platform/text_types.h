#pragma once

// What a byte string holds, named at the boundaries. Inside core every text is in the
// tool's code page (936, GBK); the window, control names and messages (Status, notices,
// what a terminal shows) use UTF-8. Paths are neither: they are the file system's own
// bytes. `CodePageText` is a type of its own so that UTF-8 cannot reach a place that
// means the code page without a conversion; `Utf8Text` and `NativePath` are names that
// the signatures carry.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace itemsmith {

// A string literal whose every byte is below 0x80, checked while compiling: ASCII reads
// the same in the code page and in UTF-8, so such a literal is code-page text as
// written. A literal with any other byte (Chinese in this UTF-8 source) does not
// compile here; it goes through Utf8ToCodePage.
class AsciiLiteral {
 public:
  template <std::size_t N>
  consteval AsciiLiteral(const char (&literal)[N]) : text_(literal, N - 1) {  // NOLINT
    for (char c : text_) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        throw "a code-page literal must be ASCII; convert it with Utf8ToCodePage";
      }
    }
  }
  constexpr std::string_view view() const { return text_; }

 private:
  std::string_view text_;
};

// What a caller may vouch for as code-page bytes: a std::string, a view or a pointer,
// never a literal (an array), which takes AsciiLiteral's check.
using BytePointer = const char*;
template <typename S>
concept VouchedBytes = std::same_as<std::remove_cvref_t<S>, std::string> ||
    std::same_as<std::remove_cvref_t<S>, std::string_view> ||
    std::same_as<std::remove_cvref_t<S>, BytePointer>;

// Bytes in code page 936. It reads as a std::string (a const std::string& or a
// std::string_view takes one as it is), but nothing becomes one by itself: other bytes
// only through the explicit constructor, where the caller vouches for them, and a
// literal only when it is ASCII. Assignment, += and + keep code page with code page,
// ASCII literals and single bytes; next to a plain string or another literal, + does not
// compile (see below).
class CodePageText : public std::string {
 public:
  CodePageText() = default;
  template <VouchedBytes S>
  explicit CodePageText(S&& bytes) : std::string(std::forward<S>(bytes)) {}
  CodePageText(AsciiLiteral literal) : std::string(literal.view()) {}  // NOLINT
  CodePageText(std::size_t count, char c) : std::string(count, c) {}

  CodePageText& operator=(AsciiLiteral literal) {
    assign(literal.view());
    return *this;
  }
  CodePageText& operator+=(const CodePageText& more) {
    append(more);
    return *this;
  }
  CodePageText& operator+=(AsciiLiteral literal) {
    append(literal.view());
    return *this;
  }
  CodePageText& operator+=(char c) {
    push_back(c);
    return *this;
  }

  // The bytes, for a file write or a converter.
  const std::string& bytes() const { return *this; }
  // A part of the text: a part of code-page text is code-page text.
  CodePageText substr(size_type pos = 0, size_type count = npos) const {
    return CodePageText(std::string::substr(pos, count));
  }
};

inline CodePageText operator+(CodePageText left, const CodePageText& right) {
  left += right;
  return left;
}
// A literal next to code-page text is spelled CodePageText("..."), where it is checked:
// std::string's own + would otherwise take it unchecked and answer a plain std::string.
template <std::size_t N>
CodePageText operator+(const CodePageText& left, const char (&right)[N]) = delete;
template <std::size_t N>
CodePageText operator+(const char (&left)[N], const CodePageText& right) = delete;
inline CodePageText operator+(CodePageText left, char right) {
  left += right;
  return left;
}
// Code-page text next to a plain string is a message or a file's bytes being put
// together from two encodings: convert one side first (CodePageToUtf8, Utf8ToCodePage),
// or say that the bytes are meant (bytes(), CodePageText(...)).
std::string operator+(const std::string& left, const CodePageText& right) = delete;
std::string operator+(const CodePageText& left, const std::string& right) = delete;
std::string operator+(std::string&& left, const CodePageText& right) = delete;
std::string operator+(const CodePageText& left, std::string&& right) = delete;
std::string operator+(const char* left, const CodePageText& right) = delete;
std::string operator+(const CodePageText& left, const char* right) = delete;

using Utf8Text = std::string;  // bytes in UTF-8
// A path as the file system holds it, never converted to the code page: a name the code
// page lacks (Hangul, emoji) would otherwise turn into "?" and name another file. On
// Linux that is UTF-8 as the window (QFile::encodeName) and terminals use; a path from
// the command line is taken as given, and a message (UTF-8) shows it as it is.
using NativePath = std::string;
using NativePathView = std::string_view;  // a NativePath passed without a copy

}  // namespace itemsmith

template <>
struct std::hash<itemsmith::CodePageText> : std::hash<std::string> {};
