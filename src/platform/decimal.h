#pragma once

// Plain decimal numbers as the tool reads them from files, names and messages: ASCII
// digits only, no sign, no blanks, no base prefix. One scanner, so that every reader
// agrees on what a digit is and none of them can overflow.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace itemsmith {

constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at the start of a text.
struct DecimalRun {
  size_t length = 0;        // how many digits; 0 when the text starts otherwise
  std::uint64_t value = 0;  // their value, when it is no more than the bound
  bool tooLarge = false;    // the value exceeds the bound (`value` is then meaningless)
};

// Reads every digit at the start of `text`, however many; a value above `max` is
// reported as tooLarge rather than wrapped.
DecimalRun ScanDecimal(std::string_view text,
                       std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

// `text` as a whole as a number: at least one digit, nothing else, at most `max`.
std::optional<std::uint64_t> ParseDecimal(
    std::string_view text, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

// The number at the start of `text`, which is then left after its digits; nullopt, with
// `text` untouched, when it starts with no digit or the number exceeds `max`.
std::optional<std::uint64_t> TakeDecimal(
    std::string_view& text, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

}  // namespace itemsmith
