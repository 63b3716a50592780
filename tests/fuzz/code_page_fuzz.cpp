// The code-page layer: bytes to code points and back is lossless for every byte string,
// conversions to UTF-8 give valid UTF-8, and UTF-8 of any quality converts without fault.

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t length = 0;
    char32_t point = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
      point = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      point = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      point = b & 0x07;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      point = (point << 6) | (c & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::u32string points = itemsmith::CodePageToCodePoints(bytes);
  Require(itemsmith::CodePointsToCodePage(points) == bytes);

  const std::string utf8 = itemsmith::CodePageToUtf8(bytes);
  Require(IsValidUtf8(utf8));
  // Valid UTF-8 in, and then back: a second round changes nothing more.
  const std::string narrowed = itemsmith::Utf8ToCodePage(utf8);
  Require(itemsmith::Utf8ToCodePage(itemsmith::CodePageToUtf8(narrowed)) == narrowed);

  (void)itemsmith::Utf8ToCodePage(bytes);

  // Arbitrary 32-bit values as code points, including surrogates and values past U+10FFFF.
  std::u32string wide(size / 4, U'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<char32_t>(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 |
                                    static_cast<uint32_t>(data[4 * i + 3]) << 24);
  }
  (void)itemsmith::CodePointsToCodePage(wide);
  return 0;
}
