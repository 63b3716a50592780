/*
 * Reads runs of ASCII digits with overflow checks. ScanDecimal does the work, and ParseDecimal and
 * TakeDecimal decide from its length and tooLarge flag whether the whole text, or just its start,
 * counts as a number.
 */
#include "platform/decimal.h"

namespace itemsmith {

DecimalRun ScanDecimal(std::string_view text, std::uint64_t max) {
  DecimalRun run;
  while (run.length < text.size() && IsDecimalDigit(text[run.length])) {
    const auto digit = static_cast<std::uint64_t>(text[run.length] - '0');
    std::uint64_t next = 0;
    // The remaining digits are still counted, so that a caller learns where the run ends.
    if (!run.tooLarge && (__builtin_mul_overflow(run.value, std::uint64_t{10}, &next) ||
                          __builtin_add_overflow(next, digit, &next) || next > max)) {
      // With max 255, "300" turns tooLarge at the third digit; length still reaches 3 while value
      // stays 30.
      run.tooLarge = true;
    }
    if (!run.tooLarge) run.value = next;
    ++run.length;
  }
  return run;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t max) {
  const DecimalRun run = ScanDecimal(text, max);
  // Trailing text also fails: for "12a", length is 2 of 3.
  if (run.length == 0 || run.length != text.size() || run.tooLarge) return std::nullopt;
  return run.value;
}

std::optional<std::uint64_t> TakeDecimal(std::string_view& text, std::uint64_t max) {
  const DecimalRun run = ScanDecimal(text, max);
  if (run.length == 0 || run.tooLarge) return std::nullopt;
  // The prefix is removed only after both checks pass, so a failed call leaves text as it was.
  text.remove_prefix(run.length);
  return run.value;
}

}  // namespace itemsmith
