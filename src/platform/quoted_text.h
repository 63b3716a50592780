#pragma once

// File content quoted in a message: a line of a target file can be megabytes long and
// hold terminal control bytes, and a message must stay short and safe to print.

#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// The most characters of file content a message quotes.
inline constexpr size_t kQuotedCharacters = 80;

// `bytes` (code page 936) as a message shows them, in UTF-8: at most kQuotedCharacters
// characters, cut only between characters (a lead byte 0x81-0xFE and its trail byte
// 0x40-0xFE stay together, and become one UTF-8 character), then "…" when anything was
// left out. A control byte, 0x7F, 0xFF and a lead byte without its trail are shown
// escaped ("\t", "\r", "\n", "\x1b"); each counts as one character.
Utf8Text QuoteFileText(std::string_view bytes);

}  // namespace itemsmith
