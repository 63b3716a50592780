#pragma once

// Running a compiled pattern over a subject with bounded effort, so that a pattern which
// backtracks catastrophically cannot hang the caller. Internal to extract/.

#include <string_view>
#include <vector>

#include "extract/pattern_cache.h"

namespace itemsmith {

// Runs the pattern over `text` and appends each match's offsets (the whole match and
// every group) to `offsets`. False when a limit was hit or a match came out of order
// (only "\K" tricks could make one): a partial list would replace some matches and not
// others, so the caller then keeps none.
bool CollectMatches(CompiledPattern& compiled, std::u32string_view text, bool global,
                    pcre2_match_context* context, std::vector<PCRE2_SIZE>& offsets,
                    int& matchCount);

}  // namespace itemsmith
