#pragma once

// The lines of a batch and what the first page's pattern takes from each: the same
// groups, in the same order, as the extraction button takes from the sample line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/regex_object.h"
#include "platform/text_types.h"

namespace itemsmith {

// One non-blank line of the batch text.
struct BatchLine {
  int lineNumber = 0;     // from 1, counting blank lines too, as an editor shows them
  std::string_view text;  // without its line break; points into the batch text
};

// The non-blank lines of `text` (code page), split at CR LF, LF or a lone CR. A line of
// only blanks (ASCII or full-width) counts as blank and is skipped.
std::vector<BatchLine> SplitBatchLines(std::string_view text);

// The groups the pattern takes from one line, as the extraction would set them.
struct LineMatch {
  bool matched = false;
  int groupCount = 0;      // groups of the match; only the first three have a field
  CodePageText modelName;  // group 1
  CodePageText view;       // group 2
  CodePageText itemName;   // group 3
  RegexFailure failure = RegexFailure::kNone;
};

// Calls `each` for every non-blank line of `text`, as SplitBatchLines lists them,
// without keeping them; stops early when `each` answers false.
void ForEachBatchLine(std::string_view text, const std::function<bool(const BatchLine&)>& each);

// Matches `pattern` against one line with the extraction's options (ignoring case,
// multi-line). A pattern the regular expression refuses (invalid, too large to compile,
// or running into the matching limits on this line) matches nothing and says why in
// `failure`.
LineMatch MatchBatchLine(std::string_view pattern, std::string_view line);

}  // namespace itemsmith
