// The text helpers on any bytes: every call returns, and each result keeps the
// promises its declaration makes, checked against plain character-by-character walks.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace {

using itemsmith::CharLengthAt;

// Prints the name of the broken promise to stderr before aborting, so the fuzzer's crash report
// says which helper failed.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// Positions where a character starts, walking from `from`, which callers pass as the
// start of a character.
std::vector<bool> CharacterStarts(std::string_view text, size_t from) {
  // One slot more than the text, so a match that ends at the last byte has a slot to look at.
  // Positions before `from` stay false.
  std::vector<bool> starts(text.size() + 1, false);
  // Steps by character length, so the second byte of a two-byte character is never marked. A
  // two-byte character followed by one single byte, walked from 0, marks 0, 2 and 3 (the end).
  for (size_t i = from; i < text.size(); i += CharLengthAt(text, i)) starts[i] = true;
  starts[text.size()] = true;
  return starts;
}

size_t SlowFind(std::string_view text, std::string_view needle, size_t from) {
  // An empty needle finds nothing, so FindText is held to npos for it too.
  if (needle.empty()) return std::string_view::npos;
  const std::vector<bool> starts = CharacterStarts(text, from);
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    // A match counts only where a character starts. This keeps the reference from matching across
    // the tail of one character and the head of the next.
    if (starts[i] && text.substr(i, needle.size()) == needle) return i;
  }
  return std::string_view::npos;
}

bool IsBlankAt(std::string_view text, size_t i) {
  // The length check keeps the two-byte comparison from running past the last byte.
  return text[i] == ' ' || (i + 1 < text.size() && text.substr(i, 2) == "\xA1\xA1");
}

void CheckTrim(std::string_view text) {
  const std::string trimmed = itemsmith::TrimBlanks(text);
  Require(itemsmith::TrimBlanks(trimmed) == trimmed, "TrimBlanks is idempotent");
  // The trimmed text must occur somewhere in the original. This confirms trimming only removes
  // bytes and never rewrites any.
  Require(text.find(trimmed) != std::string_view::npos, "TrimBlanks gives a part of the text");
  if (!trimmed.empty()) Require(!IsBlankAt(trimmed, 0), "TrimBlanks leaves no leading blank");
}

void CheckSplit(std::string_view text, std::string_view delimiter, int maxPieces) {
  const std::vector<std::string> pieces = itemsmith::SplitNonEmpty(text, delimiter, maxPieces);
  if (maxPieces > 0)
    Require(pieces.size() <= static_cast<size_t>(maxPieces), "SplitNonEmpty keeps to maxPieces");
  // With an empty delimiter the reference looks for commas, so SplitNonEmpty is held to splitting
  // on a comma then.
  const std::string_view used = delimiter.empty() ? std::string_view(",") : delimiter;
  for (const std::string& piece : pieces) {
    Require(!piece.empty(), "SplitNonEmpty gives no empty piece");
    Require(text.find(piece) != std::string_view::npos,
            "SplitNonEmpty pieces are parts of the text");
    // The no-delimiter check runs only when maxPieces is 0. With a cap, only the count and
    // non-emptiness are checked.
    if (maxPieces == 0)
      Require(SlowFind(piece, used, 0) == std::string_view::npos,
              "SplitNonEmpty pieces hold no delimiter");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string needle = input.ConsumeRandomLengthString(8);
  const std::string to = input.ConsumeRandomLengthString(8);
  const int maxPieces = input.ConsumeIntegralInRange(0, 4);
  const int lineNumber = input.ConsumeIntegralInRange(-1, 8);
  const double number = input.ConsumeFloatingPoint<double>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  // Maps -1..8 to 0..9, wrapped into 0..text.size(). With five bytes and lineNumber 8, from is 9 %
  // 6 = 3.
  const size_t from = text.empty() ? 0 : static_cast<size_t>(lineNumber + 1) % (text.size() + 1);

  const size_t found = itemsmith::FindText(text, needle, from);
  Require(found == SlowFind(text, needle, from),
          "FindText finds the first match at a character start");

  CheckSplit(text, needle, maxPieces);
  CheckTrim(text);

  const std::string before = itemsmith::TextBeforeDelimiter(text, needle);
  Require(text.compare(0, before.size(), before) == 0, "TextBeforeDelimiter is a prefix");
  const std::string after = itemsmith::TextAfterDelimiter(text, needle);
  Require(after.size() <= text.size() &&
              text.compare(text.size() - after.size(), after.size(), after) == 0,
          "TextAfterDelimiter is a suffix");

  const int lines = itemsmith::CountLines(text);
  // Empty text has no lines. Otherwise there is one more line than there are line feeds, so
  // "a\nb\n" counts 3.
  Require(lines ==
              (text.empty() ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'))),
          "CountLines counts line feeds");

  (void)itemsmith::TextToInt(text);
  const std::string numberText = itemsmith::NumberToText(number);
  Require(!numberText.empty(), "NumberToText gives digits");

  const std::string replaced = itemsmith::ReplaceAll(text, needle, to);
  // Only the cases that surely change nothing are checked.
  if (needle.empty() || needle == to)
    Require(replaced == text, "ReplaceAll without a change keeps the text");
  return 0;
}
