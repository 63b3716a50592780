#pragma once

// One regular expression bound to one subject text. Matching works on characters,
// not bytes: subject, pattern and replacement are taken from the tool's code page to
// code points and the results back, losslessly.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// Why the last Create answered false.
enum class RegexFailure {
  kNone,
  kInvalidPattern,
  kPatternTooLarge,  // compiling would need more than a few megabytes
  kMatchLimit,       // the search ran into the matching limits or the time budget
};

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Compiles `pattern` and runs it over `subject`, keeping the matches. False for an
  // invalid pattern, and for a search that exceeds the matching limits (a pattern that
  // backtracks catastrophically ends within about 100 ms): then nothing matches. With
  // `quoteToken`, every "#引号" in the pattern stands for a double quote. "." matches
  // neither CR nor LF; in multi-line mode "^" and "$" match at CR, LF and CR LF.
  // A pattern whose compiling would need more than a few megabytes is refused as an
  // invalid one is (Failure() tells them apart).
  bool Create(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
              bool multiline = true, bool global = true, bool quoteToken = false);

  RegexFailure Failure() const;  // of the last Create

  // The subject with every match replaced: "$n" is group n's text (empty when it took
  // no part), "$nn" group nn when the pattern has that many groups, "$&" the whole
  // match, "$$" one dollar sign; any other dollar sign is literal. After an empty match
  // the next one is looked for a character further on.
  std::string ReplaceMatches(std::string_view replacement) const;

  int MatchCount() const;
  int SubmatchCount() const;  // groups of the first match; 0 when none
  CodePageText SubmatchText(int matchNumber, int groupNumber) const;  // both from 1

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What to tell the user about a failure (a message, UTF-8); empty for kNone.
Utf8Text RegexFailureText(RegexFailure failure);

}  // namespace itemsmith
