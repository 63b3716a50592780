/*
 * These tests cover three decimal readers over plain ASCII digits. ParseDecimal takes the whole
 * text as one unsigned number no larger than a bound. TakeDecimal reads only the leading digits
 * and moves the view past them, leaving it untouched on failure. ScanDecimal reports how many
 * digits follow and whether they exceed the bound. The cases cover 64-bit overflow, a sign,
 * leading spaces and empty text.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace itemsmith {
namespace {

// This bound is the largest 64-bit value, so under it only text past 64 bits is refused; those
// cases test overflow detection, not the bound.
constexpr std::uint64_t kNoBound = std::numeric_limits<std::uint64_t>::max();

TEST(Decimal, WholeTextIsOneNumberWithinItsBound) {
  const struct {
    std::string_view text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", kNoBound, 0},
      {"007", kNoBound, 7},
      {"4294967295", 4294967295u, 4294967295u},
      {"4294967296", 4294967295u, std::nullopt},
      {"18446744073709551615", kNoBound, kNoBound},
      {"18446744073709551616", kNoBound, std::nullopt},  // wraps to 0 unless caught
      {"99999999999999999999", kNoBound, std::nullopt},  // wraps to a smaller number
      {"5", 4, std::nullopt},
      {"0", 0, 0},
      {"", kNoBound, std::nullopt},
      {"12a", kNoBound, std::nullopt},
      {" 12", kNoBound, std::nullopt},
      {"+12", kNoBound, std::nullopt},
      {"-0", kNoBound, std::nullopt},
      {"\xA3\xB1", kNoBound, std::nullopt},  // a full-width digit is no digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDecimal(c.text, c.max), c.value) << c.text;
  }
}

TEST(Decimal, TakingLeavesTheTextAfterTheDigitsOrUntouched) {
  const struct {
    std::string_view text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
    std::string_view rest;
  } cases[] = {
      {"123-4", kNoBound, 123, "-4"},
      {"0x10", kNoBound, 0, "x10"},
      {"42", kNoBound, 42, ""},
      {"-1", kNoBound, std::nullopt, "-1"},
      {"", kNoBound, std::nullopt, ""},
      {"4294967296 # big", 4294967295u, std::nullopt, "4294967296 # big"},
  };
  // "0x10" yields 0 and leaves "x10", since reading stops at the first non-digit; an over-bound
  // number such as "4294967296" against 4294967295 leaves the whole text as given.
  for (const auto& c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(TakeDecimal(text, c.max), c.value) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// A caller that reads what follows the digits must learn where they end, even when the
// number is too large to hold.
TEST(Decimal, ScanCountsEveryDigitOfATooLargeNumber) {
  // All twelve digits are counted up to the colon even though 123456789012 is far past the bound
  // of 99.
  const DecimalRun run = ScanDecimal("123456789012:rest", 99);
  EXPECT_EQ(run.length, 12u);
  EXPECT_TRUE(run.tooLarge);
  // With no leading digit, the length is 0 and nothing counts as too large.
  const DecimalRun none = ScanDecimal(":rest");
  EXPECT_EQ(none.length, 0u);
  EXPECT_FALSE(none.tooLarge);
}

}  // namespace
}  // namespace itemsmith
