/*
 * Builds a short, printable quote of code-page file bytes for messages. Each loop step takes
 * either one whole double-byte character, one printable byte, or one escape, and each counts as
 * one character up to kQuotedCharacters. The collected code-page text is then converted to UTF-8,
 * and a cut is marked with an ellipsis.
 */
#include "platform/quoted_text.h"

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Control bytes below 0x20, 0x7F and 0xFF are escaped. A lone lead byte is excluded separately at
// the call.
bool IsShownAsIs(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0xFF; }

void AppendEscaped(unsigned char c, CodePageText& out) {
  switch (c) {
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    default:
      break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  // High nibble first, then low: byte 0x1b gives "\x1b".
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

Utf8Text QuoteFileText(std::string_view bytes) {
  CodePageText out;
  size_t i = 0;
  for (size_t shown = 0; i < bytes.size() && shown < kQuotedCharacters; ++shown) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(c) && i + 1 < bytes.size() &&
        IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      out.append(bytes.substr(i, 2));
      i += 2;
    } else if (IsShownAsIs(c) && !IsLeadByte(c)) {
      out += bytes[i++];
    } else {
      AppendEscaped(c, out);
      ++i;
    }
  }
  // Whole characters and ASCII escapes only, so the conversion never sees half a
  // character.
  Utf8Text shown = CodePageToUtf8(out);
  // An index short of the end means the loop stopped at the character limit, not at the end of the
  // bytes.
  if (i < bytes.size()) shown += "…";
  return shown;
}

}  // namespace itemsmith
