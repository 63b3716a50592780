#include "extract/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Limits that keep a pattern which backtracks catastrophically from hanging the
// caller. PCRE2 restarts its step counter at every start position, so a search is
// run over at most kChunk start positions at a time with a small step limit; a chunk
// that hits it is searched again one start position at a time with the full limit.
// From the third search on, a time budget is checked before each. A step of the
// interpreter costs about 10 ns (the compiled matcher's far less), so one search
// stays near 10 ms and a whole Create ends within about 100 ms.
constexpr PCRE2_SIZE kChunk = 64;
constexpr uint32_t kQuickStepLimit = 10'000;
constexpr uint32_t kFullStepLimit = 1'000'000;
// Memory for backtracking, the compiled matcher's stack or the interpreter's frames,
// is capped as well: filling it is slow, and no sensible pattern needs more.
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 8 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 8 * 1024 * 1024;
constexpr int kUncheckedSearches = 2;
constexpr auto kTimeBudget = std::chrono::milliseconds(70);

// PCRE2 options that give the dialect the tool's users write: "\uXXXX" escapes, "[]"
// and "[^]" classes, a back reference to an unset group matching the empty text, and
// "^" matching after a final line break in multi-line mode.
// The subject and pattern are always valid code points (see CodePageToCodePoints), so
// UTF checking is skipped.
constexpr uint32_t kBaseOptions = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_USE_OFFSET_LIMIT |
                                  PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                  PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_CIRCUMFLEX;

// Compiling is bounded too: a short pattern with nested counted repeats, such as
// "((?:a|b){1,3000}){1,3000}", would otherwise take half a gigabyte and seconds to
// compile. PCRE2 works out the compiled size before it allocates, so a capped
// allocator refuses such a pattern at once, and pcre2_compile fails as for an invalid
// one. No pattern a user writes for a sample line comes near the cap.
constexpr size_t kCompileMemoryBytes = 4 * 1024 * 1024;
// The compiled patterns a thread keeps, counted by their compiled and matcher sizes.
constexpr size_t kCacheBytes = 8 * 1024 * 1024;
// What an entry costs besides its compiled code: the key and the bookkeeping.
constexpr size_t kEntryOverheadBytes = 256;

struct CompiledPattern {
  std::string pattern;  // code-page bytes, the cache key together with `options`
  uint32_t options = 0;
  pcre2_code* code = nullptr;
  pcre2_match_data* matchData = nullptr;
  uint32_t groupCount = 0;
  uint64_t lastUse = 0;
  size_t bytes = 0;  // what it counts against kCacheBytes
};

// PCRE2's allocations for one thread's patterns, with a ceiling that is lowered while
// a pattern compiles. Each block carries its size in front, since free is not told it.
struct CappedAllocator {
  size_t inUse = 0;
  size_t ceiling = SIZE_MAX;
  bool refused = false;  // an allocation was refused since the last reset

  static constexpr size_t kHeader = alignof(std::max_align_t);

  static void* Allocate(PCRE2_SIZE size, void* data) {
    auto& self = *static_cast<CappedAllocator*>(data);
    if (size > self.ceiling - std::min(self.ceiling, self.inUse) || size > SIZE_MAX - kHeader) {
      self.refused = true;
      return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    self.inUse += size;
    return block + kHeader;
  }
  static void Free(void* pointer, void* data) {
    if (pointer == nullptr) return;
    auto& self = *static_cast<CappedAllocator*>(data);
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    self.inUse -= size;
    std::free(block);
  }
};

// The compiled patterns of one thread: the server entry builder compiles the same
// placeholder pattern for every line of every entry. Bounded by bytes, the least
// recently used going first.
class PatternCache {
 public:
  PatternCache() {
    generalContext_ = pcre2_general_context_create(&CappedAllocator::Allocate,
                                                   &CappedAllocator::Free, &allocator_);
    compileContext_ = pcre2_compile_context_create(generalContext_);
    matchContext_ = pcre2_match_context_create(nullptr);
    if (compileContext_ != nullptr) pcre2_set_newline(compileContext_, PCRE2_NEWLINE_ANYCRLF);
    jitStack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (matchContext_ != nullptr) {
      pcre2_set_depth_limit(matchContext_, kDepthLimit);
      pcre2_set_heap_limit(matchContext_, kHeapLimitKiB);
      if (jitStack_ != nullptr) pcre2_jit_stack_assign(matchContext_, nullptr, jitStack_);
    }
  }
  ~PatternCache() {
    for (CompiledPattern& entry : entries_) Release(entry);
    pcre2_match_context_free(matchContext_);
    pcre2_jit_stack_free(jitStack_);
    pcre2_compile_context_free(compileContext_);
    pcre2_general_context_free(generalContext_);
  }
  PatternCache(const PatternCache&) = delete;
  PatternCache& operator=(const PatternCache&) = delete;

  pcre2_match_context* matchContext() { return matchContext_; }
  size_t bytes() const { return bytes_; }

  // The compiled pattern, or nullptr when it does not compile; `tooLarge` then tells
  // whether it was refused for its size rather than its syntax.
  CompiledPattern* Find(std::string_view pattern, uint32_t options, bool& tooLarge) {
    tooLarge = false;
    ++useCounter_;
    for (CompiledPattern& entry : entries_) {
      if (entry.options == options && entry.pattern == pattern) {
        entry.lastUse = useCounter_;
        return &entry;
      }
    }
    if (compileContext_ == nullptr || matchContext_ == nullptr) return nullptr;

    CompiledPattern compiled = Compile(pattern, options, tooLarge);
    if (compiled.code == nullptr) return nullptr;
    while (!entries_.empty() && bytes_ + compiled.bytes > kCacheBytes) EvictOldest();
    bytes_ += compiled.bytes;
    compiled.lastUse = useCounter_;
    entries_.push_back(std::move(compiled));
    return &entries_.back();
  }

 private:
  CompiledPattern Compile(std::string_view pattern, uint32_t options, bool& tooLarge) {
    CompiledPattern compiled;
    const std::u32string codePoints = CodePageToCodePoints(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    allocator_.refused = false;
    allocator_.ceiling = allocator_.inUse + kCompileMemoryBytes;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(codePoints.data()), codePoints.size(), options,
                      &errorCode, &errorOffset, compileContext_);
    allocator_.ceiling = SIZE_MAX;
    if (code == nullptr) {
      tooLarge = allocator_.refused;
      return compiled;
    }
    // The compiled matcher is many times faster; where it is not available the
    // interpreter serves.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(code, nullptr);
    uint32_t groupCount = 0;
    size_t codeSize = 0;
    size_t jitSize = 0;
    if (matchData == nullptr ||
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groupCount) != 0 ||
        pcre2_pattern_info(code, PCRE2_INFO_SIZE, &codeSize) != 0) {
      pcre2_match_data_free(matchData);
      pcre2_code_free(code);
      return compiled;
    }
    if (pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jitSize) != 0) jitSize = 0;
    compiled.pattern.assign(pattern);
    compiled.options = options;
    compiled.code = code;
    compiled.matchData = matchData;
    compiled.groupCount = groupCount;
    compiled.bytes = codeSize + jitSize + pattern.size() + kEntryOverheadBytes +
                     2 * sizeof(PCRE2_SIZE) * (static_cast<size_t>(groupCount) + 1);
    return compiled;
  }

  void EvictOldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->lastUse < oldest->lastUse) oldest = it;
    }
    bytes_ -= oldest->bytes;
    Release(*oldest);
    entries_.erase(oldest);
  }

  static void Release(CompiledPattern& entry) {
    pcre2_match_data_free(entry.matchData);
    pcre2_code_free(entry.code);
    entry = CompiledPattern{};
  }

  std::vector<CompiledPattern> entries_;  // a pointer into it lasts until the next Find
  size_t bytes_ = 0;
  uint64_t useCounter_ = 0;
  CappedAllocator allocator_;  // outlives every context and code that uses it
  pcre2_general_context* generalContext_ = nullptr;
  pcre2_compile_context* compileContext_ = nullptr;
  pcre2_match_context* matchContext_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
};

PatternCache& ThreadPatternCache() {
  thread_local PatternCache cache;
  return cache;
}

// Code-page bytes to code points; plain ASCII, the common case, skips the table. Two
// simple passes, so that the compiler can vectorise both.
void ToCodePoints(std::string_view text, std::u32string& out) {
  unsigned char highBits = 0;
  for (const char c : text) highBits |= static_cast<unsigned char>(c) & 0x80;
  if (highBits != 0) {
    out = CodePageToCodePoints(text);
    return;
  }
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
}

// Appends code points as code-page bytes, with the same shortcut for an ASCII run.
void AppendCodePage(std::string& out, std::u32string_view codePoints) {
  size_t ascii = 0;
  while (ascii < codePoints.size() && codePoints[ascii] < 0x80) ++ascii;
  const size_t at = out.size();
  out.resize(at + ascii);
  for (size_t i = 0; i < ascii; ++i) out[at + i] = static_cast<char>(codePoints[i]);
  if (ascii < codePoints.size()) out += CodePointsToCodePage(codePoints.substr(ascii));
}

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

}  // namespace

struct RegexObject::State {
  std::string pattern;
  std::u32string subject;
  int groupCount = 0;
  int matchCount = 0;
  // Per match, start and end of the whole match and of each group, as code-point
  // offsets into `subject`; PCRE2_UNSET for a group that took no part.
  std::vector<PCRE2_SIZE> offsets;

  size_t Stride() const { return 2 * (static_cast<size_t>(groupCount) + 1); }

  // The text of group `group` (0 = whole match) of match `match` (from 0).
  std::u32string_view Group(int match, int group) const {
    const size_t at = match * Stride() + 2 * static_cast<size_t>(group);
    if (offsets[at] == PCRE2_UNSET) return {};
    return std::u32string_view(subject).substr(offsets[at], offsets[at + 1] - offsets[at]);
  }

  RegexFailure failure = RegexFailure::kNone;

  void ClearMatches() {
    failure = RegexFailure::kNone;
    groupCount = 0;
    matchCount = 0;
    offsets.clear();
  }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}
RegexObject::~RegexObject() = default;

namespace {

// With the quote token on, every "#引号" in the pattern stands for a double quote.
std::string ExpandQuoteToken(std::string_view pattern) {
  static const std::string token = Utf8ToCodePage("#引号");
  std::string expanded(pattern);
  // "#" is ASCII and never the second byte of a character, so a byte search cannot
  // find the token in the middle of one.
  for (size_t at = expanded.find(token); at != std::string::npos;
       at = expanded.find(token, at + 1)) {
    expanded.replace(at, token.size(), 1, '"');  // a char, not "\"": GCC 12 -Wrestrict
  }
  return expanded;
}

uint32_t CompileOptions(bool caseSensitive, bool multiline) {
  uint32_t options = kBaseOptions;
  if (!caseSensitive) options |= PCRE2_CASELESS;
  // Without multi-line mode "$" matches only at the very end, not before a final
  // line break.
  options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  return options;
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

// Runs the pattern over `text` and appends each match's offsets (the whole match and
// every group) to `offsets`. False when a limit was hit or a match came out of order
// (only "\K" tricks could make one): a partial list would replace some matches and not
// others, so the caller then keeps none.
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

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// What "$" at `replacement[dollar]` stands for, appended to `out`;
// answers how many bytes after the "$" it took. "$$" is one dollar sign, "$&" the
// whole match, "$nn" group nn when the pattern has that many groups, else "$n" group n
// with the second digit literal; anything else leaves the "$" literal.
// `group(n)` gives group n's text of the match (0: the whole match).
template <typename GroupText>
size_t AppendReference(std::string& out, std::string_view replacement, size_t dollar,
                       int groupCount, GroupText group) {
  const char next = dollar + 1 < replacement.size() ? replacement[dollar + 1] : '\0';
  if (next == '$') {
    out += '$';
    return 1;
  }
  if (next == '&') {
    AppendCodePage(out, group(0));
    return 1;
  }
  if (IsAsciiDigit(next)) {
    const int one = next - '0';
    const char after = dollar + 2 < replacement.size() ? replacement[dollar + 2] : '\0';
    const int two = IsAsciiDigit(after) ? one * 10 + (after - '0') : 0;
    if (two >= 1 && two <= groupCount) {
      AppendCodePage(out, group(two));
      return 2;
    }
    if (one >= 1 && one <= groupCount) {
      AppendCodePage(out, group(one));
      return 1;
    }
  }
  out += '$';
  return 0;
}

}  // namespace

bool RegexObject::Create(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteToken) {
  State& state = *state_;
  state.ClearMatches();
  state.pattern = quoteToken ? ExpandQuoteToken(pattern) : std::string(pattern);
  ToCodePoints(subject, state.subject);

  PatternCache& cache = ThreadPatternCache();
  bool tooLarge = false;
  CompiledPattern* compiled =
      cache.Find(state.pattern, CompileOptions(caseSensitive, multiline), tooLarge);
  if (compiled == nullptr) {
    state.failure = tooLarge ? RegexFailure::kPatternTooLarge : RegexFailure::kInvalidPattern;
    return false;
  }
  if (!CollectMatches(*compiled, state.subject, global, cache.matchContext(), state.offsets,
                      state.matchCount)) {
    state.ClearMatches();
    state.failure = RegexFailure::kMatchLimit;
    return false;
  }
  state.groupCount = static_cast<int>(compiled->groupCount);
  return true;
}

std::string RegexObject::PatternText() const { return state_->pattern; }

RegexFailure RegexObject::Failure() const { return state_->failure; }

size_t ThreadPatternCacheBytes() { return ThreadPatternCache().bytes(); }

std::string RegexFailureText(RegexFailure failure) {
  switch (failure) {
    case RegexFailure::kNone:
      return {};
    case RegexFailure::kInvalidPattern:
      return Utf8ToCodePage("正则表达式无效");
    case RegexFailure::kPatternTooLarge:
      return Utf8ToCodePage("正则表达式过于复杂：编译需要超过 ") +
             std::to_string(kCompileMemoryBytes / (1024 * 1024)) +
             Utf8ToCodePage(" MB 内存，已拒绝。请减少嵌套的重复次数（如 {1,3000}）");
    case RegexFailure::kMatchLimit:
      return Utf8ToCodePage("正则表达式匹配超出时间或内存限制，未匹配");
  }
  return {};
}

std::string RegexObject::ReplaceMatches(std::string_view replacement) const {
  const State& state = *state_;
  const std::u32string_view subject = state.subject;
  std::string out;
  out.reserve(subject.size() + state.matchCount * replacement.size());
  size_t copied = 0;
  for (int match = 0; match < state.matchCount; ++match) {
    const size_t start = state.offsets[match * state.Stride()];
    AppendCodePage(out, subject.substr(copied, start - copied));
    copied = state.offsets[match * state.Stride() + 1];
    // The replacement is scanned as bytes: "$", "&" and the digits are ASCII and never
    // the second byte of a double-byte character.
    for (size_t i = 0; i < replacement.size();) {
      const size_t dollar = std::min(replacement.find('$', i), replacement.size());
      out.append(replacement, i, dollar - i);
      if (dollar == replacement.size()) break;
      const auto group = [&](int number) { return state.Group(match, number); };
      i = dollar + 1 + AppendReference(out, replacement, dollar, state.groupCount, group);
    }
  }
  AppendCodePage(out, subject.substr(copied));
  return out;
}

int RegexObject::MatchCount() const { return state_->matchCount; }

std::string RegexObject::MatchText(int matchNumber) const {
  const State& state = *state_;
  std::string out;
  if (matchNumber >= 1 && matchNumber <= state.matchCount) {
    AppendCodePage(out, state.Group(matchNumber - 1, 0));
  }
  return out;
}

int RegexObject::SubmatchCount() const { return state_->matchCount > 0 ? state_->groupCount : 0; }

std::string RegexObject::SubmatchText(int matchNumber, int groupNumber) const {
  const State& state = *state_;
  std::string out;
  if (matchNumber >= 1 && matchNumber <= state.matchCount && groupNumber >= 1 &&
      groupNumber <= state.groupCount) {
    AppendCodePage(out, state.Group(matchNumber - 1, groupNumber));
  }
  return out;
}

}  // namespace itemsmith
