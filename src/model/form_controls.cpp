/*
 * Builds one static table of the form's value-holding controls, giving each its kind, design-time
 * contents and the FormValues member that holds its value. The small helpers fill the FormControl
 * aggregate so each row only states what differs. Edit texts are written in UTF-8 and converted to
 * the code page once, when the table is built. FormControls builds the table on first use and
 * returns the same vector afterwards. The two FindFormControl overloads search it linearly and
 * return pointers into that vector.
 */
#include "model/form_controls.h"

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/main_type.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

using K = FormControlKind;

using V = FormValues;

// Converts the UTF-8 default here so the table holds code-page bytes, matching FormValues; the
// kind defaults to a one-line edit.
FormControl Edit(std::string_view name, TextField field, std::string_view utf8, K kind = K::kEdit) {
  return {name, kind, field, Utf8ToCodePage(utf8), false, {}};
}

// Path boxes carry no default text: their field is a NativePath, not code-page text, and it starts
// empty.
FormControl Path(std::string_view name, PathField field) {
  return {name, K::kEdit, field, {}, false, {}};
}

FormControl Check(std::string_view name, CheckField field, bool checked) {
  return {name, K::kCheckBox, field, {}, checked, {}};
}

FormControl List(std::string_view name, K kind, FormField field, std::vector<CodePageText> items) {
  return {name, kind, field, {}, false, std::move(items)};
}

// Takes each entry's listLabel in catalog order, so check-list positions line up with catalog
// positions.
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
  // Each catalog position is mapped to a MainType through MainTypeAt's list order; only the shadow
  // gear's row gets a different label after its CatalogCode.
  for (size_t p = 0; p < items.size(); ++p) {
    if (MainTypeAt(static_cast<int>(p)) == MainType::kShadowgear) {
      items[p] = CatalogCode(items[p]) + Utf8ToCodePage("|影子装备");
    }
  }
  return items;
}

// Raw code-page bytes, copied into the table without conversion.
constexpr std::string_view kModelBytes = "\xBB\xE7\xB0\xFA";

std::vector<FormControl> BuildFormControls() {
  namespace c = controls;
  // Built before the braced list so it can be moved into the main-type row.
  std::vector<CodePageText> mainTypes = DesignTimeMainTypes();
  // Rows follow the window's order; the subtype and location lists start empty because their items
  // depend on the selected main type.
  return {
      Check(c::kAlwaysOnTop, &V::alwaysOnTop, false),
      Path(c::kServerFilePath, &V::serverFilePath),
      Check(c::kAutoIncrement, &V::autoIncrement, false),
      Edit(c::kIdStep, &V::idStep, "1"),
      Path(c::kClientFilePath, &V::clientFilePath),
      Edit(c::kItemId, &V::itemId, "2000001"),
      // Bytes, not a literal: the same four bytes spell another word in another code page.
      FormControl{c::kModelName, K::kEdit, &V::modelName, CodePageText(kModelBytes), false, {}},
      Edit(c::kView, &V::view, "0"),
      Edit(c::kWeight, &V::weight, "0"),
      Edit(c::kEquipLevelMin, &V::equipLevelMin, "0"),
      Edit(c::kEquipLevelMax, &V::equipLevelMax, "0"),
      Edit(c::kAttackRange, &V::attackRange, "0"),
      List(c::kMainType, K::kDropDown, &V::mainType, std::move(mainTypes)),
      List(c::kSubType, K::kDropDown, &V::subType, {}),
      List(c::kLocation, K::kDropDown, &V::location, {}),
      Edit(c::kSlots, &V::slots, "1"),
      Edit(c::kUseDelay, &V::useDelay, "100"),
      Edit(c::kItemName, &V::itemName, "测试道具"),
      Edit(c::kWeaponLevel, &V::weaponLevel, "1"),
      Edit(c::kArmorLevel, &V::armorLevel, "1"),
      Edit(c::kBuyPrice, &V::buyPrice, "10000"),
      Edit(c::kSellPrice, &V::sellPrice, "0"),
      Check(c::kRefineable, &V::refineable, true),
      List(c::kGender, K::kDropDown, &V::gender, GenderCatalog()),
      Edit(c::kSampleLine, &V::sampleLine, "White_Rabbit--1656--[时装]小白兔"),
      Edit(c::kSamplePattern, &V::samplePattern, "^(.*?)--(.*?)--(.*?)$"),
      List(c::kJobs, K::kCheckList, &V::jobs, ListLabels(JobCatalog())),
      List(c::kFlags, K::kCheckList, &V::flags, ListLabels(FlagCatalog())),
      Edit(c::kScript, &V::script,
           "    Script: |\r\n"
           "      bonus bMaxHP,1000;\r\n"
           "      bonus bMaxSP,1000;\r\n",
           K::kMultiLineEdit),
      Edit(c::kDescription, &V::description,
           "简朴美丽的发冠.\r\n"
           "MaxHP +1000\r\n"
           "MaxSP +1000",
           K::kMultiLineEdit),
      List(c::kTrade, K::kCheckList, &V::trade, ListLabels(TradeCatalog())),
  };
}

}  // namespace

const std::vector<FormControl>& FormControls() {
  // A function-local static is initialised once, even with concurrent first calls, and lives for
  // the whole program, so pointers from FindFormControl stay valid.
  static const std::vector<FormControl> table = BuildFormControls();
  return table;
}

const FormControl* FindFormControl(std::string_view name) {
  for (const FormControl& control : FormControls()) {
    // Linear search; the first row with that name is returned.
    if (control.name == name) return &control;
  }
  return nullptr;
}

const FormControl* FindFormControl(const FormField& field) {
  for (const FormControl& control : FormControls()) {
    // Variant equality needs both the same alternative and the same member pointer, so a TextField
    // never matches a PathField.
    if (control.field == field) return &control;
  }
  return nullptr;
}

}  // namespace itemsmith
