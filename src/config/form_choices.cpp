#include "config/form_choices.h"

#include <array>
#include <utility>

#include "config/settings_section.h"
#include "model/catalogs.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

constexpr std::string_view kMainTypeKey = "MainType";
constexpr std::string_view kSubTypeKey = "SubType";
constexpr std::string_view kLocationKey = "Location";
constexpr std::string_view kGenderKey = "Gender";
constexpr std::string_view kAutoIncrementKey = "AutoIncrement";

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKeyCaptions = {{
    {kMainTypeKey, "主类型"},
    {kSubTypeKey, "子类型"},
    {kLocationKey, "位置"},
    {kGenderKey, "性别"},
    {kAutoIncrementKey, "ID自增+"},
}};

// In the gender list's order: "不限", "男", "女".
constexpr std::array<std::string_view, 3> kGenderWords = {"any", "male", "female"};

// The code of the selected item, the word a list position is stored as.
std::string CodeOf(const Selection& selection) { return CatalogCode(selection.text); }

// The position in `items` of the item whose code is `code`, or -1.
int PositionOfCode(const Catalog& items, std::string_view code) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (CatalogCode(items[i]) == code) return static_cast<int>(i);
  }
  return -1;
}

// "配置 [itemsmith] 节的 Key=value 无法识别：" and what stays as it is.
Utf8Text Unknown(std::string_view key, std::string_view value, const Utf8Text& kept) {
  static const Utf8Text kOpening = "配置 [itemsmith] 节的 ";
  static const Utf8Text kUnknown = " 无法识别，未载入：";
  return kOpening + std::string(key) + "=" + CodePageToUtf8(value) + kUnknown + kept;
}

// The position of the subtype or location stored as `stored` in `items`, the list of
// the stored main type; a notice instead when the list has no such item.
void ParseListChoice(std::string_view key, const std::string& stored, const Catalog& items,
                     const Utf8Text& kept, std::optional<int>& position, FieldUpdates& updates) {
  if (stored.empty()) return;
  if (const int found = PositionOfCode(items, stored); found >= 0) {
    position = found;
  } else {
    updates.notices.push_back(Unknown(key, stored, kept));
  }
}

}  // namespace

std::string_view GenderWord(int position) {
  if (position < 0 || position >= static_cast<int>(kGenderWords.size())) return {};
  return kGenderWords[static_cast<size_t>(position)];
}

int GenderFromWord(std::string_view word) {
  for (size_t i = 0; i < kGenderWords.size(); ++i) {
    if (kGenderWords[i] == word) return static_cast<int>(i);
  }
  return -1;
}

std::vector<ProfileValue> FormChoiceKeys(const FormValues& values) {
  return {
      {std::string(kMainTypeKey), CodeOf(values.mainType)},
      {std::string(kSubTypeKey), CodeOf(values.subType)},
      {std::string(kLocationKey), CodeOf(values.location)},
      {std::string(kGenderKey), std::string(GenderWord(values.gender))},
      {std::string(kAutoIncrementKey), values.autoIncrement ? "1" : "0"},
  };
}

bool HasDefaultChoices(const FormValues& values) {
  static const std::vector<ProfileValue> kDefaults = FormChoiceKeys(DefaultFormValues());
  const std::vector<ProfileValue> keys = FormChoiceKeys(values);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].value != kDefaults[i].value) return false;
  }
  return true;
}

std::string_view FormChoiceKeyCaptionUtf8(std::string_view key) {
  for (const auto& [known, caption] : kKeyCaptions) {
    if (known == key) return caption;
  }
  return {};
}

void ParseFormChoices(std::string_view content, FieldUpdates& updates) {
  static const Utf8Text kKeepSubType = "子类型保持当前选择";
  static const Utf8Text kKeepLocation = "位置保持当前选择";
  static const Utf8Text kKeepAll = "主类型、子类型和位置保持当前选择";
  static const Utf8Text kKeepGender = "性别保持当前选择";
  static const Utf8Text kKeepStep = "“ID自增+”保持当前选择";
  std::vector<std::string> names;
  for (const auto& [key, caption] : kKeyCaptions) names.emplace_back(key);
  const std::vector<std::string> stored = ProfileValuesIn(content, kSettingsSection, names);
  const std::string& mainType = stored[0];
  if (!mainType.empty()) {
    const int found = PositionOfCode(MainTypeCatalog(), mainType);
    if (found >= 0) {
      updates.mainType = found;
      ParseListChoice(kSubTypeKey, stored[1], SubtypeCatalogFor(found), kKeepSubType,
                      updates.subType, updates);
      ParseListChoice(kLocationKey, stored[2], LocationCatalogFor(found), kKeepLocation,
                      updates.location, updates);
    } else {
      // The subtype and the location belong to the main type: they stay with it.
      updates.notices.push_back(Unknown(kMainTypeKey, mainType, kKeepAll));
    }
  }
  if (const std::string& gender = stored[3]; !gender.empty()) {
    if (const int found = GenderFromWord(gender); found >= 0) {
      updates.gender = found;
    } else {
      updates.notices.push_back(Unknown(kGenderKey, gender, kKeepGender));
    }
  }
  if (const std::string& step = stored[4]; !step.empty()) {
    if (step == "0" || step == "1") {
      updates.autoIncrement = step == "1";
    } else {
      updates.notices.push_back(Unknown(kAutoIncrementKey, step, kKeepStep));
    }
  }
}

}  // namespace itemsmith
