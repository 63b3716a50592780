#include "model/form_controls.h"

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/main_type.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

using K = FormControlKind;

FormControl Edit(std::string_view name, std::string_view utf8, K kind = K::kEdit) {
  return {name, kind, Utf8ToCodePage(utf8), false, {}};
}

FormControl Check(std::string_view name, bool checked) {
  return {name, K::kCheckBox, {}, checked, {}};
}

FormControl List(std::string_view name, K kind, std::vector<CodePageText> items) {
  return {name, kind, {}, false, std::move(items)};
}

template <typename Entry>
std::vector<CodePageText> ListLabels(const std::vector<Entry>& entries) {
  std::vector<CodePageText> labels;
  for (const Entry& entry : entries) labels.push_back(entry.listLabel);
  return labels;
}

// The design-time main-type list differs from the catalog in the shadow gear's label;
// start-up replaces it.
std::vector<CodePageText> DesignTimeMainTypes() {
  std::vector<CodePageText> items = MainTypeCatalog();
  for (size_t p = 0; p < items.size(); ++p) {
    if (MainTypeAt(static_cast<int>(p)) == MainType::kShadowgear) {
      items[p] = CatalogCode(items[p]) + Utf8ToCodePage("|影子装备");
    }
  }
  return items;
}

std::vector<FormControl> BuildFormControls() {
  namespace c = controls;
  std::vector<CodePageText> mainTypes = DesignTimeMainTypes();
  return {
      Check(c::kAlwaysOnTop, false),
      Edit(c::kServerFilePath, ""),
      Check(c::kAutoIncrement, false),
      Edit(c::kIdStep, "1"),
      Edit(c::kClientFilePath, ""),
      Edit(c::kItemId, "2000001"),
      // Bytes, not a literal: the same four bytes spell another word in another code page.
      FormControl{c::kModelName, K::kEdit, "\xBB\xE7\xB0\xFA", false, {}},
      Edit(c::kView, "0"),
      Edit(c::kWeight, "0"),
      Edit(c::kEquipLevelMin, "0"),
      Edit(c::kEquipLevelMax, "0"),
      Edit(c::kAttackRange, "0"),
      List(c::kMainType, K::kDropDown, std::move(mainTypes)),
      List(c::kSubType, K::kDropDown, {}),
      List(c::kLocation, K::kDropDown, {}),
      Edit(c::kSlots, "1"),
      Edit(c::kUseDelay, "100"),
      Edit(c::kItemName, "测试道具"),
      Edit(c::kWeaponLevel, "1"),
      Edit(c::kArmorLevel, "1"),
      Edit(c::kBuyPrice, "10000"),
      Edit(c::kSellPrice, "0"),
      Check(c::kRefineable, true),
      List(c::kGender, K::kDropDown, GenderCatalog()),
      Edit(c::kSampleLine, "White_Rabbit--1656--[时装]小白兔"),
      Edit(c::kSamplePattern, "^(.*?)--(.*?)--(.*?)$"),
      List(c::kJobs, K::kCheckList, ListLabels(JobCatalog())),
      List(c::kFlags, K::kCheckList, ListLabels(FlagCatalog())),
      Edit(c::kScript,
           "    Script: |\r\n"
           "      bonus bMaxHP,1000;\r\n"
           "      bonus bMaxSP,1000;\r\n",
           K::kMultiLineEdit),
      Edit(c::kDescription,
           "简朴美丽的发冠.\r\n"
           "MaxHP +1000\r\n"
           "MaxSP +1000",
           K::kMultiLineEdit),
      List(c::kTrade, K::kCheckList, ListLabels(TradeCatalog())),
  };
}

}  // namespace

const std::vector<FormControl>& FormControls() {
  static const std::vector<FormControl> table = BuildFormControls();
  return table;
}

const FormControl* FindFormControl(std::string_view name) {
  for (const FormControl& control : FormControls()) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

}  // namespace itemsmith
