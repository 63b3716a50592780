#pragma once

// Model name, view and item name taken from a line by the user's pattern: the
// extraction button's sample line and each line of a batch alike.

#include <string_view>

#include "extract/regex_object.h"
#include "model/field_updates.h"
#include "platform/text_types.h"

namespace itemsmith {

struct SampleMatch {
  bool matched = false;
  ExtractedFields fields;  // groups 1 to 3 of the first match, as far as it has them
  RegexFailure failure = RegexFailure::kNone;
};

// Matches `pattern` against `line` (ignoring case, multi-line). A pattern the regular
// expression refuses (invalid, too large to compile, or running into the matching
// limits on this line) matches nothing and says why in `failure`.
SampleMatch MatchSample(std::string_view pattern, std::string_view line);

// The extraction button: what the sample line fills. A pattern that is invalid, does
// not match or exceeds the matching limits fills nothing; one refused as too large to
// compile fills nothing and says so in `notice`.
struct Extraction {
  FieldUpdates updates;
  Utf8Text notice;
};
Extraction ExtractFromSample(const FormValues& values);

}  // namespace itemsmith
