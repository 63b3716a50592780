/*
 * Keeps a UTF-8 path in a code-page file as two values. One is the key value in the code page. The
 * other is, where that conversion loses something, the path's bytes escaped as ASCII in the tool's
 * section. StorePath decides whether escaping is needed. LoadStoredPath prefers the escaped bytes
 * only while they still store back to the key value. AddEscapedPathKey and WithEscapedTargetPaths
 * add the escape keys to a save.
 */
#include "config/stored_path.h"

#include "config/settings_section.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Takes either case of hex digit and answers -1 for anything else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

StoredPath StorePath(NativePathView path) {
  const StrictCodePage strict = Utf8ToCodePageStrict(path);
  // Needs both a strict conversion and an exact round trip. Only then is the escaped part left
  // empty.
  if (strict.ok && CodePageToUtf8(strict.text) == path) return {strict.text, {}};
  // The lossy code-page text stays in the key for readers of the file, and the escaped bytes keep
  // the exact path.
  return {Utf8ToCodePage(path), EscapePathBytes(path)};
}

NativePath LoadStoredPath(std::string_view keyValue, std::string_view escaped) {
  if (!escaped.empty()) {
    NativePath path = UnescapePathBytes(escaped);
    // An empty or malformed escape, or a key value edited since, falls back to the key value.
    if (!path.empty() && StorePath(path).keyValue == keyValue) return path;
  }
  return CodePageToUtf8(keyValue);
}

std::string EscapePathBytes(NativePathView path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII other than blank and '%' stays as it is. A blank becomes "%20", '%' becomes
    // "%25" and byte 0xE4 becomes "%E4".
    if (byte > 0x20 && byte < 0x7F && byte != '%') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    }
  }
  return out;
}

std::string UnescapePathBytes(std::string_view escaped) {
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      out += escaped[i];
      continue;
    }
    // Two characters must follow each '%'. "%41" gives "A", while "%4" or "%G1" empties the whole
    // result, which LoadStoredPath treats as no escape.
    const int high = i + 2 < escaped.size() ? HexValue(escaped[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(escaped[i + 2]) : -1;
    if (low < 0) return {};
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

void AddEscapedPathKey(std::string_view content, std::string_view section, std::string_view key,
                       const StoredPath& stored, std::vector<ProfileValue>& keys) {
  // Skipped only when no escape is needed and the file holds no value. Otherwise an empty value is
  // written so old bytes do not outlive the path.
  if (stored.escaped.empty() &&
      ProfileValuesIn(content, section, {std::string(key)}).front().empty()) {
    return;
  }
  keys.push_back({std::string(key), stored.escaped});
}

std::string WithEscapedTargetPaths(std::string_view content, const FormValues& values) {
  std::vector<ProfileValue> keys;
  AddEscapedPathKey(content, kSettingsSection, kClientFilePathKey, StorePath(values.clientFilePath),
                    keys);
  AddEscapedPathKey(content, kSettingsSection, kServerFilePathKey, StorePath(values.serverFilePath),
                    keys);
  // With no escape keys the text stays unchanged, so plain paths never create the settings
  // section.
  if (keys.empty()) return std::string(content);
  return WithProfileValues(content, kSettingsSection, keys);
}

}  // namespace itemsmith
