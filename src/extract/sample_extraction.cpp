/*
 * Runs the user's pattern over one line with Create's defaults (case ignored, multi-line, global)
 * and reads groups 1 to 3 of the first match as model name, view and item name. ExtractFromSample
 * feeds it the form's sample pattern and line and turns the fields into updates, except for a
 * pattern refused as too large, which gives only a notice.
 */
#include "extract/sample_extraction.h"

#include <string>

#include "platform/code_page.h"

namespace itemsmith {

SampleMatch MatchSample(std::string_view pattern, std::string_view line) {
  RegexObject regex;
  SampleMatch match;
  if (!regex.Create(pattern, line)) match.failure = regex.Failure();
  // A failed Create leaves no matches, so the failure alone is returned with `matched` false.
  if (regex.MatchCount() == 0) return match;
  match.matched = true;
  ExtractedFields& fields = match.fields;
  fields.groupCount = regex.SubmatchCount();
  if (fields.groupCount > 0) fields.modelName = regex.SubmatchText(1, 1);
  if (fields.groupCount > 1) fields.view = regex.SubmatchText(1, 2);
  if (fields.groupCount > 2) fields.itemName = regex.SubmatchText(1, 3);
  return match;
}

Extraction ExtractFromSample(const FormValues& values) {
  Extraction extraction;
  const SampleMatch match = MatchSample(values.samplePattern, values.sampleLine);
  if (match.failure == RegexFailure::kPatternTooLarge) {
    // Without a word the user would take it for a pattern that does not match.
    static const std::string kPrefix = Utf8Text("未提取：");
    extraction.notice = kPrefix + RegexFailureText(match.failure);
    return extraction;
  }
  AddExtracted(match.fields, extraction.updates);
  return extraction;
}

}  // namespace itemsmith
