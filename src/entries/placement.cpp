#include "entries/placement.h"

namespace itemsmith {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// `line` (no line end) with its indentation changed by `delta` blanks.
void AppendIndented(std::string& out, std::string_view line, int delta) {
  if (line.empty() || delta == 0) {
    out += line;
    return;
  }
  if (delta > 0) {
    out.append(static_cast<size_t>(delta), ' ');
  } else {
    size_t drop = 0;
    while (drop < line.size() && drop < static_cast<size_t>(-delta) && line[drop] == ' ') ++drop;
    line.remove_prefix(drop);
  }
  out += line;
}

}  // namespace

CodePageText PlacedText(const Placement& placement, std::string_view entries, bool first,
                        bool last) {
  const bool lf = placement.lineEnd == LineEnd::kLf;
  std::string out;
  out.reserve(entries.size() + placement.prefix.size() + 2);
  if (first) out += placement.prefix;
  const bool dropLeading = first && placement.atLineStart;
  if (dropLeading && entries.substr(0, kCrLf.size()) == kCrLf) entries.remove_prefix(kCrLf.size());
  if (!lf && placement.indentDelta == 0) {
    out += entries;  // the built bytes as they are
  } else {
    // Line by line: only a CR right before an LF is a line end's part; a lone CR or LF
    // typed in a script stays as it was.
    bool lineStart = dropLeading;
    for (size_t at = 0;;) {
      const size_t end = entries.find('\n', at);
      std::string_view line = entries.substr(at, end == std::string_view::npos ? end : end - at);
      if (end != std::string_view::npos && lf && !line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      if (lineStart) {
        AppendIndented(out, line, placement.indentDelta);
      } else {
        out += line;
      }
      if (end == std::string_view::npos) break;
      out += '\n';
      lineStart = true;
      at = end + 1;
    }
  }
  // At a line start the entries end their own last line, unless they already do (a
  // script typed with a final line break).
  if (last && placement.atLineStart && !out.ends_with('\n')) {
    out += lf ? std::string_view("\n") : kCrLf;
  }
  return CodePageText(std::move(out));
}

}  // namespace itemsmith
