#include "extract/bounded_search.h"

#include <algorithm>
#include <chrono>

namespace itemsmith {
namespace {

// PCRE2 restarts its step counter at every start position, so a search is run over at
// most kChunk start positions at a time with a small step limit; a chunk that hits it
// is searched again one start position at a time with the full limit. From the third
// search on, a time budget is checked before each. A step of the interpreter costs
// about 10 ns (the compiled matcher's far less), so one search stays near 10 ms and a
// whole Create ends within about 100 ms.
constexpr PCRE2_SIZE kChunk = 64;
constexpr uint32_t kQuickStepLimit = 10'000;
constexpr uint32_t kFullStepLimit = 1'000'000;
constexpr int kUncheckedSearches = 2;
constexpr auto kTimeBudget = std::chrono::milliseconds(70);

// Lets the first searches run unchecked, so a Create that needs one or two (most do)
// never reads the clock, then starts it.
class TimeBudget {
 public:
  bool Exhausted() {
    if (++searches_ <= kUncheckedSearches) return false;
    const auto now = std::chrono::steady_clock::now();
    if (searches_ == kUncheckedSearches + 1) deadline_ = now + kTimeBudget;
    return now > deadline_;
  }

 private:
  int searches_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

enum class SearchResult { kFound, kNotFound, kFailed };

// Our own code, beside PCRE2's negative error codes, for a search refused for lack of
// time.
constexpr int kOutOfTime = -100'000;

// Searches `subject` for the first match starting at or after `start`, leaving it in
// the pattern's match data. kFailed when a limit was hit or the time is up.
SearchResult Search(CompiledPattern& compiled, std::u32string_view subject, PCRE2_SIZE start,
                    pcre2_match_context* context, TimeBudget& budget) {
  const auto run = [&](PCRE2_SIZE from, PCRE2_SIZE lastStart, uint32_t stepLimit) {
    if (budget.Exhausted()) return kOutOfTime;
    pcre2_set_offset_limit(context, lastStart);
    pcre2_set_match_limit(context, stepLimit);
    return pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       from, PCRE2_NO_UTF_CHECK, compiled.matchData, context);
  };
  const PCRE2_SIZE length = subject.size();
  for (PCRE2_SIZE from = start; from <= length;) {
    const PCRE2_SIZE lastStart = std::min(length, from + kChunk - 1);
    int rc = run(from, lastStart, kQuickStepLimit);
    if (rc == PCRE2_ERROR_MATCHLIMIT) {
      // Some start position in this chunk needs more steps: give each its full share.
      for (PCRE2_SIZE position = from; position <= lastStart; ++position) {
        rc = run(position, position, kFullStepLimit);
        if (rc != PCRE2_ERROR_NOMATCH) break;
      }
    }
    if (rc >= 0) return SearchResult::kFound;
    if (rc != PCRE2_ERROR_NOMATCH) return SearchResult::kFailed;
    from = lastStart + 1;
  }
  return SearchResult::kNotFound;
}

// Where the search goes on after the match [start, end). After an empty match it goes
// on one character further, so that it cannot find the same empty match again; a
// CR LF pair is one line break, and stopping between its two characters would let "$"
// or "^" match there.
PCRE2_SIZE NextSearchStart(std::u32string_view text, PCRE2_SIZE start, PCRE2_SIZE end) {
  if (end != start) return end;
  const bool crLf = end + 1 < text.size() && text[end] == U'\r' && text[end + 1] == U'\n';
  return end + (crLf ? 2 : 1);
}

}  // namespace

bool CollectMatches(CompiledPattern& compiled, std::u32string_view text, bool global,
                    pcre2_match_context* context, std::vector<PCRE2_SIZE>& offsets,
                    int& matchCount) {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled.matchData);
  const size_t stride = 2 * (static_cast<size_t>(compiled.groupCount) + 1);
  TimeBudget budget;
  PCRE2_SIZE previousEnd = 0;
  for (PCRE2_SIZE from = 0; from <= text.size();) {
    const SearchResult result = Search(compiled, text, from, context, budget);
    if (result == SearchResult::kNotFound) return true;
    if (result == SearchResult::kFailed || ovector[0] < previousEnd || ovector[1] < ovector[0]) {
      return false;
    }
    offsets.insert(offsets.end(), ovector, ovector + stride);
    ++matchCount;
    if (!global) return true;
    previousEnd = ovector[1];
    from = NextSearchStart(text, ovector[0], ovector[1]);
  }
  return true;
}

}  // namespace itemsmith
