#include "validate/server_entry_text.h"

#include <cstddef>
#include <string>
#include <vector>

#include "validate/server_entry_yaml.h"

namespace itemsmith {
namespace {

struct Line {
  std::string_view text;  // without its line break
  size_t indent = 0;      // leading blanks
  bool blank = true;      // blanks, tabs and CR only
};

// The entry's lines as the reader counts them: split at LF, a CR before it dropped.
// The entry opens with a line break, so line 1 is the first element of the list.
std::vector<Line> EntryLines(std::string_view entry) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start <= entry.size()) {
    size_t end = entry.find('\n', start);
    if (end == std::string_view::npos) end = entry.size();
    Line line;
    line.text = entry.substr(start, end - start);
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    line.indent = std::min(line.text.find_first_not_of(' '), line.text.size());
    line.blank = line.text.find_first_not_of(" \t\r") == std::string_view::npos;
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "key: |", "key: |-", "key: >+2" and the like: a mapping value that opens a block.
bool OpensBlock(std::string_view text) {
  const size_t end = text.find_last_not_of(" \t");
  if (end == std::string_view::npos) return false;
  text = text.substr(0, end + 1);
  const size_t sign = text.find_last_of("|>");
  if (sign == std::string_view::npos || sign < 2 || text.compare(sign - 2, 2, ": ") != 0) {
    return false;
  }
  return text.substr(sign + 1).find_first_not_of("+-0123456789") == std::string_view::npos;
}

}  // namespace

Status CheckBlockScalars(std::string_view serverEntry) {
  const std::vector<Line> lines = EntryLines(serverEntry);
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].blank || !OpensBlock(lines[i].text)) {
      ++i;
      continue;
    }
    const size_t keyIndent = lines[i].indent;
    const size_t header = i;
    size_t first = header + 1;
    while (first < lines.size() && lines[first].blank) ++first;
    if (first == lines.size()) {
      return RefuseServerEntry(static_cast<int>(header),
                               "块（|）没有内容：服务器的 YAML 读取程序（rapidyaml）会把文件中"
                               "后面的条目都读成这一块的文字，这些物品就不会载入");
    }
    if (lines[first].indent <= keyIndent) {
      return RefuseServerEntry(static_cast<int>(first),
                               "块（|）的第一行不比它的键缩进更深：服务器的 YAML 读取程序"
                               "（rapidyaml）会丢掉这一行，或把文件中后面的条目读成这一块的"
                               "文字；请让块中每行比键多缩进（至少 " +
                                   std::to_string(keyIndent + 1) + " 个空格）");
    }
    // The block's own lines are text, not keys: skip them.
    const size_t blockIndent = lines[first].indent;
    i = first + 1;
    while (i < lines.size() && (lines[i].blank || lines[i].indent >= blockIndent)) ++i;
  }
  return Status::Ok();
}

}  // namespace itemsmith
