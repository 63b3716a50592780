/*
 * Checks that one press of extraction matches the form's pattern against its sample line and fills
 * the model name, view and item name from the first, second and third groups, leaving the fields
 * unchanged when nothing matches. ExtractFromSample only returns updates and a notice;
 * ApplyFieldUpdates writes those updates into a form. The tests apply them to see the form as the
 * user would after the press.
 */
#include "extract/sample_extraction.h"

#include <gtest/gtest.h>

#include <string>

#include "model/form_values.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// The form after one press of the extraction button.
FormValues Extracted(FormValues form) {
  ApplyFieldUpdates(ExtractFromSample(form).updates, form);
  return form;
}

TEST(SampleExtraction, FormDefaultsFillModelViewAndName) {
  const FormValues before = DefaultFormValues();
  const Extraction extraction = ExtractFromSample(before);
  EXPECT_EQ(extraction.notice, "");
  FormValues form = before;
  ApplyFieldUpdates(extraction.updates, form);
  EXPECT_EQ(form.modelName, "White_Rabbit");
  EXPECT_EQ(form.view, "1656");
  EXPECT_EQ(form.itemName, Utf8ToCodePage("[时装]小白兔"));
  EXPECT_EQ(form.itemId, before.itemId);  // never set from the sample
}

TEST(SampleExtraction, FillsAsManyFieldsAsThePatternHasGroups) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* line;
    const char* model;  // expected; "M", "V" and "N" are the values before
    const char* view;
    const char* itemName;
  };
  const Case cases[] = {
      {"one group", "^(\\w+)--", "Poring--1--x", "Poring", "V", "N"},
      {"two groups", "^(\\w+)--(\\d+)", "Poring--12--x", "Poring", "12", "N"},
      {"empty group", "^(.*?)--(\\d*)--(.*)$", "Hat----帽子", "Hat", "", "帽子"},
      {"group takes no part", "^(\\w+)(?:--(\\d+))?(.*)$", "Hat", "Hat", "", ""},
      {"fourth group ignored", "^(.)(.)(.)(.)$", "abcd", "a", "b", "c"},
      {"ignores case", "^(.*?)--VIEW(\\d+)$", "cap--view7", "cap", "7", "N"},
      {"first line of several", "^(.*?)--(.*?)--(.*?)$", "First--1--一\r\nSecond--2--二", "First",
       "1", "一"},
      {"first match, not first line", "^(\\w+)=(\\d+)$", "# list\r\nhat=5\r\ncap=6", "hat", "5",
       "N"},
      // Changes nothing:
      {"no match", "^(.*?)==(.*?)$", "White_Rabbit--1656", "M", "V", "N"},
      {"no groups", "Rabbit", "White_Rabbit", "M", "V", "N"},
      {"invalid pattern", "^(.*?--", "White_Rabbit--1656", "M", "V", "N"},
      {"empty pattern and line", "", "", "M", "V", "N"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    FormValues form = DefaultFormValues();
    form.modelName = "M";
    form.view = "V";
    form.itemName = "N";
    // Pattern and line are written here as UTF-8 and stored in the form's code-page text, like all
    // of its other text.
    form.samplePattern = Utf8ToCodePage(t.pattern);
    form.sampleLine = Utf8ToCodePage(t.line);
    // A group that takes part but matches nothing, or takes no part at all, writes an empty value.
    // A group the pattern lacks leaves its field as it was.
    form = Extracted(form);
    EXPECT_EQ(form.modelName, Utf8ToCodePage(t.model));
    EXPECT_EQ(form.view, Utf8ToCodePage(t.view));
    EXPECT_EQ(form.itemName, Utf8ToCodePage(t.itemName));
  }
}

TEST(SampleExtraction, CatastrophicPatternChangesNothing) {
  FormValues form = DefaultFormValues();
  // Nested alternation over sixty a's and a final x makes a backtracking matcher try a great many
  // splits. The expected result is no updates and no notice, the same as for an ordinary mismatch.
  form.samplePattern = "^((a|aa)+)(b)(c)$";
  form.sampleLine = CodePageText(std::string(60, 'a') + "x");
  const Extraction extraction = ExtractFromSample(form);
  EXPECT_TRUE(extraction.updates.empty());
  EXPECT_EQ(extraction.notice, "");
}

TEST(SampleExtraction, PatternTooLargeToCompileChangesNothingAndSaysWhy) {
  FormValues form = DefaultFormValues();
  // Nested repeat counts of 3000 each make a pattern that is too large to compile, not a syntax
  // error. Of the failures tested here, only this one produces a notice.
  form.samplePattern = "((?:a|b){1,3000}){1,3000}";
  form.sampleLine = "abab";
  Extraction extraction = ExtractFromSample(form);
  EXPECT_TRUE(extraction.updates.empty());
  EXPECT_NE(extraction.notice.find("过于复杂"), std::string::npos) << extraction.notice;

  // An ordinary invalid pattern stays silent, as before.
  form.samplePattern = "(unclosed";
  extraction = ExtractFromSample(form);
  EXPECT_TRUE(extraction.updates.empty());
  EXPECT_EQ(extraction.notice, "");
}

}  // namespace
}  // namespace itemsmith
