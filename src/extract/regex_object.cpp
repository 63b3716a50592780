#include "extract/regex_object.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "extract/bounded_search.h"
#include "extract/pattern_cache.h"
#include "platform/code_page.h"
#include "platform/decimal.h"

namespace itemsmith {
namespace {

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
  if (IsDecimalDigit(next)) {
    const int one = next - '0';
    const char after = dollar + 2 < replacement.size() ? replacement[dollar + 2] : '\0';
    const int two = IsDecimalDigit(after) ? one * 10 + (after - '0') : 0;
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

struct RegexObject::State {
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

bool RegexObject::Create(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteToken) {
  State& state = *state_;
  state.ClearMatches();
  const std::string expanded = quoteToken ? ExpandQuoteToken(pattern) : std::string();
  const std::string_view compiledPattern = quoteToken ? std::string_view(expanded) : pattern;
  ToCodePoints(subject, state.subject);

  PatternCache& cache = ThreadPatternCache();
  bool tooLarge = false;
  CompiledPattern* compiled =
      cache.Find(compiledPattern, CompileOptions(caseSensitive, multiline), tooLarge);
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

RegexFailure RegexObject::Failure() const { return state_->failure; }

Utf8Text RegexFailureText(RegexFailure failure) {
  switch (failure) {
    case RegexFailure::kNone:
      return {};
    case RegexFailure::kInvalidPattern:
      return Utf8Text("正则表达式无效");
    case RegexFailure::kPatternTooLarge:
      return Utf8Text("正则表达式过于复杂：编译需要超过 ") +
             std::to_string(kCompileMemoryBytes / (1024 * 1024)) +
             Utf8Text(" MB 内存，已拒绝。请减少嵌套的重复次数（如 {1,3000}）");
    case RegexFailure::kMatchLimit:
      return Utf8Text("正则表达式匹配超出时间或内存限制，未匹配");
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

int RegexObject::SubmatchCount() const { return state_->matchCount > 0 ? state_->groupCount : 0; }

CodePageText RegexObject::SubmatchText(int matchNumber, int groupNumber) const {
  const State& state = *state_;
  std::string out;
  if (matchNumber >= 1 && matchNumber <= state.matchCount && groupNumber >= 1 &&
      groupNumber <= state.groupCount) {
    AppendCodePage(out, state.Group(matchNumber - 1, groupNumber));
  }
  return CodePageText(std::move(out));
}

}  // namespace itemsmith
