/*
 * Implements the edit boxes' typing filter and their focus-loss tidying without any widget.
 * NormalizedText reads the leading number through LeadingNumber, clamps it to the rule's range and
 * prints it back. For example, " -07x" under kByte reads as -7, clamps to 0 and becomes empty
 * text.
 */
#include "model/input_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/decimal.h"

namespace itemsmith {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Reads the number the text begins with. A value beyond what 64 bits hold saturates,
// which clamps the same way as the exact value would.
int64_t LeadingNumber(std::string_view text) {
  // find_first_not_of gives npos for an all-blank text; min turns that into removing the whole
  // text.
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  constexpr auto kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const DecimalRun run = ScanDecimal(text, kLimit);
  // Saturating at the int64 maximum keeps the negation below defined, and that value lies far
  // outside both clamp ranges.
  const auto value = static_cast<int64_t>(run.tooLarge ? kLimit : run.value);
  return negative ? -value : value;
}

}  // namespace

bool MayType(InputRule rule, char32_t character) {
  switch (rule) {
    case InputRule::kText:
      return true;
    case InputRule::kInteger:
      return IsDigit(character) || character == U'-';
    case InputRule::kByte:
      return IsDigit(character);
  }
  // Reached only for a value outside the enum's listed rules.
  return true;
}

Utf8Text NormalizedText(InputRule rule, std::string_view utf8) {
  if (rule == InputRule::kText) return Utf8Text(utf8);
  int64_t value = LeadingNumber(utf8);
  const int64_t low = rule == InputRule::kByte ? 0 : std::numeric_limits<int32_t>::min();
  const int64_t high = rule == InputRule::kByte ? 255 : std::numeric_limits<int32_t>::max();
  if (value < low) value = low;
  if (value > high) value = high;
  // For example, "300" under kByte clamps to "255", while "-0" or "" gives empty text.
  return value == 0 ? std::string() : std::to_string(value);
}

}  // namespace itemsmith
