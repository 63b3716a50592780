/*
 * Turns a FieldUpdates record into changes on a FormValues, and checks whether a FormValues
 * already shows those changes. ApplyFieldUpdates writes texts, paths, checked items and settings
 * through member pointers. It then leaves the drop-downs to ApplyChoices, because the subtype and
 * location positions index the lists of whichever main type is selected once mainType is applied.
 * ShowsFieldUpdates compares the same fields without changing anything. AddExtracted only appends
 * text updates taken from a regular expression's groups.
 */
#include "model/field_updates.h"

#include "model/catalogs.h"

namespace itemsmith {
namespace {

// The item at `position` of `items`; `kept` when there is none.
Selection ItemOr(const Catalog& items, int position, const Selection& kept) {
  // Out-of-range positions, including -1, leave the current selection as it is rather than
  // clearing it; for example, position 5 in a 3-item catalog returns `kept`.
  if (position < 0 || position >= static_cast<int>(items.size())) return kept;
  return {position, items[static_cast<size_t>(position)]};
}

void ApplyChoices(const FieldUpdates& updates, FormValues& values) {
  // Only a different main type is reselected, because SelectMainType resets subtype and location
  // to their first items and would discard the current choices.
  if (updates.mainType && *updates.mainType != values.mainType.index) {
    SelectMainType(values, *updates.mainType);
  }
  // Read after the possible switch so the subtype and location positions below index the new
  // type's catalogs.
  const int type = values.mainType.index;
  if (updates.subType) {
    values.subType = ItemOr(SubtypeCatalogFor(type), *updates.subType, values.subType);
  }
  if (updates.location) {
    values.location = ItemOr(LocationCatalogFor(type), *updates.location, values.location);
  }
  // Gender is stored as a bare position, so it is range-checked here against the gender catalog;
  // an invalid value keeps the old one.
  if (updates.gender && *updates.gender >= 0 &&
      *updates.gender < static_cast<int>(GenderCatalog().size())) {
    values.gender = *updates.gender;
  }
  if (updates.autoIncrement) values.autoIncrement = *updates.autoIncrement;
}

}  // namespace

void AddExtracted(const ExtractedFields& fields, FieldUpdates& updates) {
  // Groups after the third have no field; the identifier is never set from a line.
  if (fields.groupCount > 0) updates.texts.emplace_back(&FormValues::modelName, fields.modelName);
  if (fields.groupCount > 1) updates.texts.emplace_back(&FormValues::view, fields.view);
  if (fields.groupCount > 2) updates.texts.emplace_back(&FormValues::itemName, fields.itemName);
}

void ApplyFieldUpdates(const FieldUpdates& updates, FormValues& values) {
  // Entries are applied in order, so a later entry for the same field wins.
  for (const auto& [field, text] : updates.texts) values.*field = text;
  for (const auto& [field, path] : updates.paths) values.*field = path;
  for (const auto& [field, position] : updates.checkedItems) {
    std::vector<bool>& items = values.*field;
    // Items are only ever set to true, never cleared, so applying the same updates twice leaves
    // the same result.
    if (position >= 0 && static_cast<size_t>(position) < items.size()) {
      items[static_cast<size_t>(position)] = true;
    }
  }
  if (updates.settings) values.settings = *updates.settings;
  ApplyChoices(updates, values);
}

// Compares texts, paths, choices, the step check and settings; checkedItems and notices take no
// part.
bool ShowsFieldUpdates(const FormValues& values, const FieldUpdates& updates) {
  for (const auto& [field, text] : updates.texts) {
    if (values.*field != text) return false;
  }
  for (const auto& [field, path] : updates.paths) {
    if (values.*field != path) return false;
  }
  if (updates.mainType && values.mainType.index != *updates.mainType) return false;
  if (updates.subType && values.subType.index != *updates.subType) return false;
  if (updates.location && values.location.index != *updates.location) return false;
  if (updates.gender && values.gender != *updates.gender) return false;
  if (updates.autoIncrement && values.autoIncrement != *updates.autoIncrement) return false;
  // Settings are compared as a whole through ToolSettings' equality.
  return !updates.settings || values.settings == *updates.settings;
}

}  // namespace itemsmith
