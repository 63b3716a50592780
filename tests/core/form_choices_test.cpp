/*
 * Tests how the form's choices (main type, subtype, location, gender and the id step) are saved
 * into an [itemsmith] section of the configuration text and loaded back. SerializeConfiguration
 * writes them, optionally over existing file text. ParseConfiguration turns a section into
 * FieldUpdates plus notices, which ApplyFieldUpdates lays onto a form. FormFromOptions puts the
 * stored choices first and command-line options over them. Chosen builds a form from catalog
 * codes, and ExpectSameChoices compares only those choices.
 */
#include "config/form_choices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/form_options.h"
#include "config/configuration.h"
#include "config/settings_section.h"
#include "model/catalogs.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

// The main type, subtype and location chosen by their codes, as the user picks them.
FormValues Chosen(const std::string& type, const std::string& sub, const std::string& location,
                  int gender, bool step) {
  // Starting from the defaults keeps every field but the choices at its default. SelectMainType
  // then resets subtype and location to the first entries of the new type's lists, so they are
  // overwritten only when a code is given.
  FormValues values = DefaultFormValues();
  // Linear search by catalog code. A code that is not in the list records a non-fatal test failure
  // and gives -1 rather than stopping the test.
  const auto at = [](const Catalog& items, const std::string& code) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (CatalogCode(items[i]) == code) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no item " << code;
    return -1;
  };
  SelectMainType(values, at(MainTypeCatalog(), type));
  // The subtype and location catalogs depend on the main type, so they are looked up with the
  // index that was just selected.
  const int t = values.mainType.index;
  if (!sub.empty()) {
    const int s = at(SubtypeCatalogFor(t), sub);
    values.subType = {s, SubtypeCatalogFor(t)[static_cast<size_t>(s)]};
  }
  if (!location.empty()) {
    const int l = at(LocationCatalogFor(t), location);
    values.location = {l, LocationCatalogFor(t)[static_cast<size_t>(l)]};
  }
  values.gender = gender;
  values.autoIncrement = step;
  return values;
}

// Index and text are both compared, so a right position that carries a wrong label still fails.
void ExpectSameChoices(const FormValues& got, const FormValues& want) {
  EXPECT_EQ(got.mainType.index, want.mainType.index);
  EXPECT_EQ(got.mainType.text, want.mainType.text);
  EXPECT_EQ(got.subType.index, want.subType.index);
  EXPECT_EQ(got.subType.text, want.subType.text);
  EXPECT_EQ(got.location.index, want.location.index);
  EXPECT_EQ(got.location.text, want.location.text);
  EXPECT_EQ(got.gender, want.gender);
  EXPECT_EQ(got.autoIncrement, want.autoIncrement);
}

// A form with only default choices writes no [itemsmith] section. Serializing it over existing
// text that has no such section hands that text back unchanged.
TEST(FormChoices, DefaultChoicesLeaveTheFileAsItWas) {
  const FormValues values = DefaultFormValues();
  EXPECT_TRUE(HasDefaultChoices(values));
  const std::string saved = SerializeConfiguration(values);
  EXPECT_EQ(saved.find("[itemsmith]"), std::string::npos) << saved;
  EXPECT_EQ(SerializeConfiguration(values, saved), saved);
}

TEST(FormChoices, ChosenListsSurviveASaveAndALoadInReadableKeys) {
  struct Case {
    FormValues chosen;
    std::string keys;  // as the section stores them
  };
  // Traced from the keys: gender 2 is stored as "female" and 1 as "male", the step as 1 or 0. An
  // unset subtype is written as an empty value rather than left out.
  const Case cases[] = {
      {Chosen("Armor", "", "Costume_Head_Top", 2, true),
       "MainType=Armor\r\nSubType=\r\nLocation=Costume_Head_Top\r\nGender=female\r\n"
       "AutoIncrement=1\r\n"},
      {Chosen("Weapon", "Bow", "Both_Hand", 1, false),
       "MainType=Weapon\r\nSubType=Bow\r\nLocation=Both_Hand\r\nGender=male\r\n"
       "AutoIncrement=0\r\n"},
  };
  for (const Case& c : cases) {
    const std::string saved = SerializeConfiguration(c.chosen);
    EXPECT_NE(saved.find(c.keys), std::string::npos) << saved;
    // Section "0" is what a form without these choices saves, byte for byte.
    const std::string plain = SerializeConfiguration(DefaultFormValues());
    // The prefix comparison shows that the choice keys are only added after the default content
    // and never change it.
    EXPECT_EQ(saved.substr(0, plain.size()), plain);

    const FieldUpdates loaded = ParseConfiguration(saved);
    EXPECT_TRUE(loaded.notices.empty());
    FormValues form = DefaultFormValues();
    ApplyFieldUpdates(loaded, form);
    ExpectSameChoices(form, c.chosen);
    // After loading, the form shows every text the updates carry, so nothing loaded was lost or
    // overridden.
    EXPECT_TRUE(ShowsFieldUpdates(form, loaded));
  }
}

// Once a section exists, going back to the defaults writes MainType=Armor into it instead of
// leaving the old Card choice there to be reloaded.
TEST(FormChoices, BackToTheDefaultsAnExistingSectionSaysSo) {
  const std::string saved = SerializeConfiguration(Chosen("Card", "", "", 0, true));
  const std::string reset = SerializeConfiguration(DefaultFormValues(), saved);
  EXPECT_NE(reset.find("MainType=Armor\r\n"), std::string::npos) << reset;
  FormValues form = Chosen("Card", "", "", 0, true);
  ApplyFieldUpdates(ParseConfiguration(reset), form);
  ExpectSameChoices(form, DefaultFormValues());
}

TEST(FormChoices, UnknownValuesKeepTheCurrentChoiceWithANotice) {
  const FormValues current = Chosen("Weapon", "Bow", "Both_Hand", 1, true);
  struct Case {
    const char* section;
    size_t notices;
    FormValues expected;
  };
  FormValues daggerOnly = current;
  // Worked case: with MainType=Weapon, the Dagger subtype (position 2) is accepted, but Head_Top
  // is not a Weapon location. That gives one notice and keeps Both_Hand.
  daggerOnly.subType = {2, SubtypeCatalogFor(current.mainType.index)[2]};
  const Case cases[] = {
      // An unknown main type keeps the lists that belong to it too.
      {"MainType=Sword\r\nSubType=Dagger\r\nLocation=Head_Top\r\n", 1, current},
      {"MainType=Weapon\r\nSubType=Dagger\r\nLocation=Head_Top\r\n", 1, daggerOnly},
      {"Gender=both\r\nAutoIncrement=yes\r\n", 2, current},
      // Missing and empty keys change nothing and say nothing.
      {"MainType=\r\nGender=\r\n", 0, current},
  };
  for (const Case& c : cases) {
    // An empty [0] section comes first, so the parser has to find [itemsmith] after another
    // section.
    const FieldUpdates loaded =
        ParseConfiguration(std::string("[0]\r\n[itemsmith]\r\n") + c.section);
    EXPECT_EQ(loaded.notices.size(), c.notices) << c.section;
    for (const Utf8Text& notice : loaded.notices) {
      // Each notice, whichever key caused it, ends with the same keep-the-current-choice wording.
      EXPECT_NE(notice.find("保持当前选择"), std::string::npos);
    }
    FormValues form = current;
    ApplyFieldUpdates(loaded, form);
    ExpectSameChoices(form, c.expected);
  }
  // The notice names the key and the value, so the file can be put right by hand.
  const FieldUpdates loaded = ParseConfiguration("[itemsmith]\r\nMainType=Sword\r\n");
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_EQ(
      loaded.notices[0],
      "配置 [itemsmith] 节的 MainType=Sword 无法识别，未载入：主类型、子类型和位置保持当前选择");
}

TEST(FormChoices, TheCommandLineStartsFromTheStoredChoices) {
  TempFolder folder;
  const std::string path = folder.path + "/c.ini";
  // Gender position 0 is stored as the word "any", which the replacement below relies on.
  WriteFile(path, SerializeConfiguration(Chosen("Armor", "", "Costume_Head_Top", 0, false)));
  FormOptions options;
  options.configPath = path;
  Result<FormValues> form = FormFromOptions(options);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(CatalogCode(form.value.location.text), "Costume_Head_Top");

  // An option still wins over the file; an unknown stored word is told, not refused.
  options.location = "Head_Mid";
  std::string text = ReadFile(path);
  // Swaps the 10 characters of "Gender=any" for a word the gender list does not have, so loading
  // gives a notice rather than an error.
  text.replace(text.find("Gender=any"), 10, "Gender=both");
  WriteFile(path, text);
  std::vector<Utf8Text> notices;
  form = FormFromOptions(options, &notices);
  ASSERT_TRUE(form.ok());
  EXPECT_EQ(CatalogCode(form.value.location.text), "Head_Mid");
  // Only the gender word gives a notice; the location taken from the option does not.
  EXPECT_EQ(notices.size(), 1u);
}

TEST(FormChoices, StoredIdStepYieldsToEitherOption) {
  TempFolder folder;
  const std::string path = folder.path + "/c.ini";
  struct Case {
    bool stored;
    std::optional<bool> option;  // --auto-increment / --no-auto-increment
    bool steps;
  };
  // When no option is given, the stored step is used; when one is given, it wins in either
  // direction.
  const Case cases[] = {
      {true, std::nullopt, true},
      {true, false, false},
      {false, std::nullopt, false},
      {false, true, true},
  };
  for (const Case& c : cases) {
    WriteFile(path, SerializeConfiguration(Chosen("Armor", "", "Head_Top", 0, c.stored)));
    FormOptions options;
    options.configPath = path;
    options.autoIncrement = c.option;
    Result<FormValues> form = FormFromOptions(options);
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form.value.autoIncrement, c.steps) << c.stored;
  }
}

TEST(FormChoices, GenderWordsNameEachPosition) {
  // Each gender position maps to a word and back to the same position.
  for (int position = 0; position < static_cast<int>(GenderCatalog().size()); ++position) {
    EXPECT_EQ(GenderFromWord(GenderWord(position)), position);
  }
  // Word matching is case-sensitive: "Female" is not a known word and gives -1.
  EXPECT_EQ(GenderFromWord("Female"), -1);
  EXPECT_TRUE(GenderWord(-1).empty());
}

}  // namespace
}  // namespace itemsmith
