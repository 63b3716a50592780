/*
 * Converts between code-page 936 byte strings, UTF-8 and code points, one character at a time.
 * DecodeAt reads a code-page character through the generated decode table, Encode finds a point's
 * bytes by binary search, and ReadUtf8 and AppendUtf8 read and write UTF-8. Each public routine
 * pairs a reader with a writer and advances by the length the reader reports. How invalid input
 * ends up differs by routine: U+FFFD, "?", a failure report, or kRawByteBase plus the byte.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

// The double-byte table, generated at build time (tools/make_code_page_table): glibc's
// CP936 including the user-defined areas, which it takes from GB18030.
#include "platform/code_page_table.inc"

namespace itemsmith {
namespace {

constexpr unsigned char kFirstLead = 0x81;
constexpr unsigned char kLastLead = 0xFE;
constexpr unsigned char kFirstTrail = 0x40;
constexpr unsigned char kLastTrail = 0xFE;
// Columns per lead byte in kDecode: 0x40 to 0xFE gives 191, including a 0x7F column that
// IsTrailByte keeps DecodeAt from reading.
constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;
constexpr char32_t kEuro = 0x20AC;           // single byte 0x80 in code page 936
constexpr char32_t kRawByteBase = 0x10FF00;  // lossless stand-ins for invalid bytes
constexpr char32_t kReplacement = 0xFFFD;

// The two bytes of `cp`, or 0 when the code page cannot hold it.
uint16_t Encode(char32_t cp) {
  using code_page_table::kEncodeBytes;
  using code_page_table::kEncodePoints;
  // lower_bound needs kEncodePoints sorted ascending; kEncodeBytes holds the bytes for the point
  // at the same index.
  const char32_t* found = std::lower_bound(std::begin(kEncodePoints), std::end(kEncodePoints), cp);
  return found != std::end(kEncodePoints) && *found == cp
             ? kEncodeBytes[found - std::begin(kEncodePoints)]
             : 0;
}

// Decodes the character at text[i]; sets `length` to the bytes it takes. Returns 0
// for a byte that starts no valid character (length 1).
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  const auto b = static_cast<unsigned char>(text[i]);
  length = 1;
  if (b < 0x80) return b;
  // 0x80 is a single-byte character here, checked before the lead range that starts at 0x81.
  if (b == 0x80) return kEuro;
  // A lead byte that ends the text, or that precedes a non-trail byte, falls through to 0 with
  // length 1, so the next byte is read as a character of its own.
  if (b >= kFirstLead && b <= kLastLead && i + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    if (IsTrailByte(trail)) {
      // One row per lead byte and one column per trail byte: lead 0x82 with trail 0x41 reads index
      // 1 * 191 + 1 = 192. A 0 entry marks an unassigned pair.
      const char32_t cp =
          code_page_table::kDecode[(b - kFirstLead) * kTrailCount + (trail - kFirstTrail)];
      if (cp != 0) {
        length = 2;
        return cp;
      }
    }
  }
  // A NUL byte also returns 0 above, so callers tell the two apart by checking whether text[i] is
  // '\0'.
  return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one UTF-8 character at utf8[i]; returns 0xFFFFFFFF for an invalid sequence
// (length 1).
char32_t ReadUtf8(std::string_view utf8, size_t i, size_t& length) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  length = 1;
  if (b < 0x80) return b;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, cp = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, cp = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, cp = b & 0x07, minimum = 0x10000;
  } else {
    return 0xFFFFFFFF;
  }
  // Every extra byte must lie inside the text: with a three-byte lead and only two bytes left, i +
  // 2 equals the size and the sequence is invalid.
  if (i + extra >= utf8.size()) return 0xFFFFFFFF;
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(utf8[i + k]);
    if ((c & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates, and points
  // past U+10FFFF.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFF;
  length = extra + 1;
  return cp;
}

void AppendCodePage(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  if (cp == kEuro) {
    out += static_cast<char>(0x80);
    return;
  }
  const uint16_t bytes = Encode(cp);
  if (bytes == 0) {
    out += '?';
    return;
  }
  out += static_cast<char>(bytes >> 8);
  out += static_cast<char>(bytes & 0xFF);
}

}  // namespace

Utf8Text CodePageToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    const char32_t cp = DecodeAt(text, i, length);
    AppendUtf8(out, cp == 0 && text[i] != '\0' ? kReplacement : cp);
  }
  return out;
}

CodePageText Utf8ToCodePage(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0, length = 0; i < utf8.size(); i += length) {
    const char32_t cp = ReadUtf8(utf8, i, length);
    if (cp == 0xFFFFFFFF) {
      out += '?';
    } else {
      AppendCodePage(out, cp);
    }
  }
  return CodePageText(std::move(out));
}

std::vector<CodePageText> Utf8ToCodePage(std::initializer_list<std::string_view> utf8) {
  std::vector<CodePageText> out;
  out.reserve(utf8.size());
  for (std::string_view text : utf8) out.push_back(Utf8ToCodePage(text));
  return out;
}

std::u32string CodePageToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    const char32_t cp = DecodeAt(text, i, length);
    // Bytes below 0x80, and 0x80 itself, always decode, so an invalid byte is 0x81 to 0xFF and
    // lands in U+10FF81 to U+10FFFF.
    out += (cp == 0 && text[i] != '\0') ? kRawByteBase + static_cast<unsigned char>(text[i]) : cp;
  }
  return out;
}

CodePageText CodePointsToCodePage(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size() * 2);
  for (char32_t cp : codePoints) {
    // Only the range that invalid bytes produce maps back to a single raw byte; every other point
    // goes through AppendCodePage.
    if (cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF) {
      out += static_cast<char>(cp - kRawByteBase);
    } else {
      AppendCodePage(out, cp);
    }
  }
  return CodePageText(std::move(out));
}

StrictCodePage Utf8ToCodePageStrict(std::string_view utf8) {
  StrictCodePage result;
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0, length = 0; i < utf8.size(); i += length) {
    const char32_t cp = ReadUtf8(utf8, i, length);
    const bool invalid = cp == 0xFFFFFFFF;
    // NUL passes here as an ASCII byte. For invalid UTF-8, failedChar stays 0 because no code
    // point was read.
    if (invalid || (cp >= 0x80 && cp != kEuro && Encode(cp) == 0)) {
      result.failedAt = i;
      result.invalidUtf8 = invalid;
      result.failedChar = invalid ? 0 : cp;
      return result;
    }
    AppendCodePage(out, cp);
  }
  result.ok = true;
  result.text = CodePageText(std::move(out));
  return result;
}

bool IsValidCodePage(std::string_view text) {
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    if (DecodeAt(text, i, length) == 0 && text[i] != '\0') return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    if (ReadUtf8(text, i, length) == 0xFFFFFFFF) return false;
  }
  return true;
}

bool IsInCodePage(char32_t cp) {
  // Includes the raw-byte range, so points made by CodePageToCodePoints count as lossless,
  // matching what CodePointsToCodePage restores.
  return cp < 0x80 || cp == kEuro || (cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF) ||
         Encode(cp) != 0;
}

std::string CodePointLabel(char32_t cp) {
  char label[16];
  // %04X pads to four digits but grows for larger points; U+10FFFF takes eight characters plus the
  // terminator.
  std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(cp));
  return label;
}

Utf8Text CodePointToUtf8(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

Utf8Text Windows1252ToUtf8(std::string_view text) {
  // 0x80 to 0x9F; 0 where the code page assigns nothing.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    char32_t cp = b;
    // Bytes below 0x80 and from 0xA0 upward equal their code points. Only 0x80 to 0x9F go through
    // the table, and its 0 entries become U+FFFD.
    if (b >= 0x80 && b < 0xA0) cp = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : kReplacement;
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace itemsmith
