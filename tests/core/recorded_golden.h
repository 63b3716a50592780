#pragma once

// The format of the recorded-behaviour test's golden files (fixtures/recorded/): each
// case a record of labelled sections ("== case NAME", then "-- LABEL" and its bytes),
// escaped so that the files are plain, stable ASCII; and the comparison with the files,
// or their rewriting when ITEMSMITH_RECORD=1.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/source_folder.h"
#include "support/test_files.h"

namespace itemsmith::recorded {

// Printable ASCII stays as it is, everything else is escaped, so the golden files are
// plain ASCII. With `lineFeeds` LF stays the record's line end; a blank at a line end
// is escaped, so no line of the record ends in one.
inline std::string Escaped(std::string_view bytes, bool lineFeeds = true) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const bool atLineEnd = i + 1 == bytes.size() || (lineFeeds && bytes[i + 1] == '\n');
    if (b == '\\') {
      out += "\\\\";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += lineFeeds ? "\n" : "\\n";
    } else if (b < 0x20 || b >= 0x7F || (b == ' ' && atLineEnd)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

inline void ReplaceAllIn(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The records of one golden file. A section that repeats one of an earlier case names
// that case instead; the case's temporary folder is written as "<tmp>".
struct Records {
  void Case(std::string_view name, std::string folder) {
    caseName = Escaped(name, false);
    tmp = std::move(folder);
    text += "== case " + caseName + "\n";
  }
  void Section(std::string_view label, std::string bytes, bool shared = false) {
    ReplaceAllIn(bytes, tmp, "<tmp>");
    const std::string head = "-- " + std::string(label);
    if (shared) {
      const auto [first, added] = firstCase.try_emplace(head + '\n' + bytes, caseName);
      if (!added) {
        text += head + ": as in case " + first->second + "\n";
        return;
      }
    }
    text += head + "\n" + Escaped(bytes) + "\n";
  }
  // Lines already escaped, such as FieldLines.
  void Lines(std::string_view label, const std::vector<std::string>& lines) {
    text += "-- " + std::string(label) + "\n";
    for (std::string line : lines) {
      // Escaped lines hold the folder escaped: on Windows its "\\" are doubled.
      ReplaceAllIn(line, Escaped(tmp, false), "<tmp>");
      ReplaceAllIn(line, tmp, "<tmp>");
      text += line + "\n";
    }
  }
  // One line each, a notice's own line breaks escaped.
  void Notices(std::string_view label, const std::vector<std::string>& notices) {
    std::vector<std::string> lines;
    for (const std::string& notice : notices) lines.push_back(Escaped(notice, false));
    Lines(label, lines);
  }

  std::string text;
  std::string caseName;
  std::string tmp;
  std::map<std::string, std::string> firstCase;  // section head and bytes -> case
};

inline bool Recording() {
  const char* record = std::getenv("ITEMSMITH_RECORD");
  return record != nullptr && std::string_view(record) == "1";
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Writes the golden file when recording; else compares and names the first case and
// line that differ.
inline void CompareWithGolden(const std::string& fileName, const std::string& today) {
  namespace fs = std::filesystem;
  const fs::path path = FixturePath("recorded") / fileName;
  if (Recording()) {
    fs::create_directories(path.parent_path());
    WriteFile(path, today);
    return;
  }
  ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing; ITEMSMITH_RECORD=1 writes it";
  const std::string golden = ReadFile(path);
  if (golden == today) return;
  const std::vector<std::string> was = SplitLines(golden);
  const std::vector<std::string> is = SplitLines(today);
  std::string caseName = "(before the first case)";
  size_t line = 0;
  for (; line < was.size() && line < is.size(); ++line) {
    if (is[line].rfind("== case ", 0) == 0) caseName = is[line].substr(8);
    if (was[line] != is[line]) break;
  }
  const auto at = [line](const std::vector<std::string>& lines) {
    return line < lines.size() ? lines[line] : std::string("(end of file)");
  };
  ADD_FAILURE() << fileName << " differs in case " << caseName << ", line " << line + 1
                << "\n  recorded: " << at(was) << "\n  today:    " << at(is);
}

}  // namespace itemsmith::recorded
