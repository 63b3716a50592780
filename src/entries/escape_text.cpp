/*
 * Escapes text for the double-quoted strings of the two output formats. Each public function first
 * scans for a byte that needs escaping and, finding none, returns the input view without copying.
 * Otherwise it rebuilds the text into the caller's storage, using the shared escapes for
 * backslash, quote, CR and LF.
 */
#include "entries/escape_text.h"

#include <algorithm>
#include <cstdio>

namespace itemsmith {
namespace {

// Appends the escape of `c` when it needs one; false when it is written as is.
bool AppendCommonEscape(std::string& out, char c) {
  switch (c) {
    case '\\':
      out += "\\\\";
      return true;
    case '"':
      out += "\\\"";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '\n':
      out += "\\n";
      return true;
    default:
      return false;
  }
}

bool NeedsLuaEscape(char c) { return c == '\\' || c == '"' || c == '\r' || c == '\n'; }

bool NeedsYamlEscape(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || c == '\\' || c == '"';
}

}  // namespace

std::string_view EscapedLua(std::string_view text, std::string& storage) {
  // The result views either `text` or `storage`, so the caller must keep both alive while using
  // it.
  if (std::none_of(text.begin(), text.end(), NeedsLuaEscape)) return text;
  storage.clear();
  storage.reserve(text.size() + 8);
  for (char c : text) {
    if (!AppendCommonEscape(storage, c)) storage += c;
  }
  return storage;
}

std::string_view EscapedYaml(std::string_view text, std::string& storage) {
  if (std::none_of(text.begin(), text.end(), NeedsYamlEscape)) return text;
  storage.clear();
  std::string& out = storage;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // The shared escapes run first, so CR and LF come out as "\r" and "\n", not "\x0D" and "\x0A".
    if (AppendCommonEscape(out, c)) continue;
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      // Four characters plus the terminator fit in `hex`; for example, a tab (0x09) becomes
      // "\x09".
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace itemsmith
