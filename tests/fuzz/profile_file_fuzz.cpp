// Profile files: reading any content returns, and what WithProfileValues writes for
// valid names and values reads back exactly, while every other key keeps its value.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/profile_file.h"

namespace {

using itemsmith::ProfileValue;

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// One key's value, read on its own.
std::string ValueIn(std::string_view content, std::string_view section, const std::string& key) {
  return itemsmith::ProfileValuesIn(content, section, {key}).front();
}

// Names compare without regard to ASCII case, but a trail byte is part of its character
// and never folded.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t length = itemsmith::CharLengthAt(a, i);
    if (itemsmith::CharLengthAt(b, i) != length) return false;
    if (length == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else {
      auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (fold(a[i]) != fold(b[i])) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(16);
  std::vector<ProfileValue> values(input.ConsumeIntegralInRange<size_t>(1, 4));
  for (ProfileValue& value : values) {
    value.key = input.ConsumeRandomLengthString(16);
    value.value = input.ConsumeRandomLengthString(32);
  }
  const std::string otherKey = input.ConsumeRandomLengthString(16);
  const std::string content = input.ConsumeRemainingBytesAsString();

  // Reading: one key alone and in a list give the same value.
  std::vector<std::string> keys;
  for (const ProfileValue& value : values) keys.push_back(value.key);
  keys.push_back(otherKey);
  const std::vector<std::string> before = itemsmith::ProfileValuesIn(content, section, keys);
  if (before.size() != keys.size()) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (before[i] != ValueIn(content, section, keys[i])) std::abort();
  }

  bool writable = itemsmith::IsProfileSectionName(section);
  for (const ProfileValue& value : values) {
    writable = writable && itemsmith::IsProfileKeyName(value.key) && !HasLineBreak(value.value);
  }
  if (itemsmith::CheckProfileValues(section, values).ok() != writable) std::abort();
  if (!writable) return 0;

  const std::string written = itemsmith::WithProfileValues(content, section, values);
  // A key set twice keeps the last value.
  for (size_t i = 0; i < values.size(); ++i) {
    std::string expected = values[i].value;
    for (size_t j = i + 1; j < values.size(); ++j) {
      if (SameNameIgnoringCase(values[j].key, values[i].key)) expected = values[j].value;
    }
    if (ValueIn(written, section, values[i].key) != expected) std::abort();
  }
  bool otherWritten = false;
  for (const ProfileValue& value : values) {
    otherWritten = otherWritten || SameNameIgnoringCase(value.key, otherKey);
  }
  if (!otherWritten && ValueIn(written, section, otherKey) != before.back()) {
    std::abort();
  }
  return 0;
}
