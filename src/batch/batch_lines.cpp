#include "batch/batch_lines.h"

#include "extract/regex_object.h"
#include "model/text_helpers.h"

namespace itemsmith {

void ForEachBatchLine(std::string_view text, const std::function<bool(const BatchLine&)>& each) {
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    ++number;
    const std::string_view line = text.substr(at, end - at);
    // A trail byte of a double-byte character is never CR or LF, so a byte scan is safe.
    if (!TrimBlanks(line).empty() && !each({number, line})) return;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    at = end + 1;
  }
}

}  // namespace itemsmith
