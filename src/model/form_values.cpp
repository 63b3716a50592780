#include "model/form_values.h"

#include <initializer_list>

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/memory_form.h"

namespace itemsmith {
namespace {

Selection ReadSelection(ControlAccess& form, std::string_view control) {
  Selection selection;
  selection.index = form.ListGetSelection(control);
  selection.text = form.ListItemText(control, selection.index);
  return selection;
}

std::vector<bool> ReadCheckList(ControlAccess& form, std::string_view control) {
  const int count = form.CheckListCount(control);
  std::vector<bool> checked;
  checked.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int position = 0; position < count; ++position) {
    checked.push_back(form.CheckListIsChecked(control, position));
  }
  return checked;
}

// The edit boxes read as they are, each into its field.
struct TextField {
  std::string FormValues::*field;
  ControlName control;
};

void ReadTexts(ControlAccess& form, FormValues& values, std::initializer_list<TextField> fields) {
  for (const TextField& text : fields) values.*text.field = form.GetText(text.control);
}

}  // namespace

FormValues ReadFormValues(ControlAccess& form) {
  namespace c = controls;
  using V = FormValues;
  FormValues values;
  // In the order of the fields of FormValues.
  ReadTexts(form, values,
            {{&V::serverFilePath, c::kServerFilePath},
             {&V::clientFilePath, c::kClientFilePath},
             {&V::itemId, c::kItemId},
             {&V::modelName, c::kModelName},
             {&V::view, c::kView},
             {&V::weight, c::kWeight}});
  values.mainType = ReadSelection(form, c::kMainType);
  values.subType = ReadSelection(form, c::kSubType);
  values.location = ReadSelection(form, c::kLocation);
  ReadTexts(form, values,
            {{&V::weaponLevel, c::kWeaponLevel},
             {&V::armorLevel, c::kArmorLevel},
             {&V::buyPrice, c::kBuyPrice},
             {&V::sellPrice, c::kSellPrice},
             {&V::equipLevelMin, c::kEquipLevelMin},
             {&V::equipLevelMax, c::kEquipLevelMax},
             {&V::slots, c::kSlots},
             {&V::attackRange, c::kAttackRange},
             {&V::useDelay, c::kUseDelay},
             {&V::itemName, c::kItemName}});
  values.gender = form.ListGetSelection(c::kGender);
  values.refineable = form.GetChecked(c::kRefineable);
  values.flags = ReadCheckList(form, c::kFlags);
  values.trade = ReadCheckList(form, c::kTrade);
  values.jobs = ReadCheckList(form, c::kJobs);
  ReadTexts(form, values, {{&V::script, c::kScript}, {&V::description, c::kDescription}});
  values.autoIncrement = form.GetChecked(c::kAutoIncrement);
  values.idStep = form.GetText(c::kIdStep);
  values.alwaysOnTop = form.GetChecked(c::kAlwaysOnTop);
  ReadTexts(form, values,
            {{&V::sampleLine, c::kSampleLine}, {&V::samplePattern, c::kSamplePattern}});
  return values;
}

FormValues DefaultFormValues() {
  // The laid-out form with the lists as start-up leaves them, read back the same way the
  // window is read, so the two can never drift apart.
  MemoryForm form;
  form.ListReplaceItems(controls::kMainType, MainTypeCatalog());
  form.ListReplaceItems(controls::kSubType, SubtypeCatalogFor(0));
  form.ListReplaceItems(controls::kLocation, LocationCatalogFor(0));
  return ReadFormValues(form);
}

}  // namespace itemsmith
