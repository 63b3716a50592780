#pragma once

// A number key's value as the server reads it. The server's YAML reader (rapidyaml)
// converts an unsigned key without YAML's rules: decimal digits with any number of
// leading zeros ("0100" is 100), "0x", "0o" and "0b" for hexadecimal, octal and binary,
// no sign, and no overflow check: the value wraps in the key's width ("4294967296" is 0
// in 32 bits, "70000" is 4464 in 16). Anything else it cannot read, and it then skips
// the whole item. Internal to validate/.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace itemsmith {

// The value the server reads from `text` into an unsigned number of `bits` (16 or 32)
// bits; nullopt when it cannot read one.
std::optional<std::uint64_t> ServerReadsUnsigned(std::string_view text, unsigned bits);

// Ok when `text` is a plain decimal number from 0 to `max` (65535 or 4294967295) without
// a leading zero: what the form means, the server reads and every other YAML reader
// reads alike. Else a refusal at `line` that names `subjectUtf8` and says what the
// server makes of the text; `key` names the key, for a cap the server applies after.
Status CheckServerNumber(int line, std::string_view subjectUtf8, std::string_view key,
                         const std::string& text, unsigned long max);

}  // namespace itemsmith
