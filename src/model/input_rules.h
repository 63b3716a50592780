#pragma once

// The input rules of the form's edit boxes, free of any widget: which typed
// characters a box takes, and how it tidies its text when the user leaves it. The
// text is the box's own, in UTF-8; only ASCII digits, signs and blanks are read.

#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// What an edit box lets the user type and how it tidies the text on losing the focus.
enum class InputRule {
  kText,     // anything
  kInteger,  // digits and minus; signed 32-bit on focus loss
  kByte,     // digits only; 0 to 255 on focus loss
};

// Whether a typed printable character may go into a box with this rule. Editing keys
// and pasting are not typing and are never filtered.
bool MayType(InputRule rule, char32_t character);

// The text a box with this rule holds once the user leaves it: the number the text
// begins with (leading blanks, an optional sign, then digits; no digits read as 0),
// clamped to the rule's range, in decimal without leading zeros, and empty for 0.
// The text rule keeps the text as it is.
Utf8Text NormalizedText(InputRule rule, std::string_view utf8);

}  // namespace itemsmith
