#pragma once

// Text that comes in from outside (a lines file, a pasted text, a command-line value)
// in an encoding the tool must learn before it reads a single field: the tool's code
// page (GBK), or UTF-8 as today's editors save, or something else that must not be
// written into an item file. The encoding is known or refused, never guessed silently:
// a UTF-8 byte order mark decides; a text valid in only one of UTF-8 and GBK is that
// one; a text valid in both (short Chinese texts often are) is given to a charset
// detector (uchardet), and the answer says which encoding was used.

#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// How an input file is read: detected, or forced by a setting.
enum class InputEncoding { kDetect, kUtf8, kGbk, kWindows1252 };

struct DecodedInput {
  CodePageText text;  // the whole text in the code page, without a byte order mark
  // The encoding used, for the user (UTF-8): "GBK", "UTF-8", "UTF-8（带 BOM）", ...,
  // with "（自动识别）" when a detector had to decide between two.
  std::string encodingUtf8;
};

// Decodes `bytes` as `encoding` says and converts them to the code page. Refused with
// ToolError::kInvalidInput, naming `source` (a path, or a name in UTF-8), the line and the
// character: UTF-16 (a byte order mark or NUL bytes), a text valid in neither UTF-8 nor GBK (and,
// unless forced, one the detector takes for a Western code page such as Windows-1252), and a
// character the code page cannot hold.
Result<DecodedInput> DecodeInputText(std::string_view bytes, InputEncoding encoding,
                                     std::string_view source);

}  // namespace itemsmith
