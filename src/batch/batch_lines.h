#pragma once

// The lines of a batch and what the first page's pattern takes from each: the same
// groups, in the same order, as the extraction button takes from the sample line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

// One non-blank line of the batch text.
struct BatchLine {
  int lineNumber = 0;     // from 1, counting blank lines too, as an editor shows them
  std::string_view text;  // without its line break; points into the batch text
};

// Calls `each` for every non-blank line of `text` (code page), split at CR LF, LF or a
// lone CR, without keeping them; stops early when `each` answers false. A line of only
// blanks (ASCII or full-width) counts as blank and is skipped.
void ForEachBatchLine(std::string_view text, const std::function<bool(const BatchLine&)>& each);

}  // namespace itemsmith
