#include "model/field_updates.h"

namespace itemsmith {

void AddExtracted(const ExtractedFields& fields, FieldUpdates& updates) {
  // Groups after the third have no field; the identifier is never set from a line.
  if (fields.groupCount > 0) updates.texts.emplace_back(&FormValues::modelName, fields.modelName);
  if (fields.groupCount > 1) updates.texts.emplace_back(&FormValues::view, fields.view);
  if (fields.groupCount > 2) updates.texts.emplace_back(&FormValues::itemName, fields.itemName);
}

void ApplyFieldUpdates(const FieldUpdates& updates, FormValues& values) {
  for (const auto& [field, text] : updates.texts) values.*field = text;
  for (const auto& [field, position] : updates.checkedItems) {
    std::vector<bool>& items = values.*field;
    if (position >= 0 && static_cast<size_t>(position) < items.size()) {
      items[static_cast<size_t>(position)] = true;
    }
  }
  if (updates.settings) values.settings = *updates.settings;
}

bool ShowsFieldUpdates(const FormValues& values, const FieldUpdates& updates) {
  for (const auto& [field, text] : updates.texts) {
    if (values.*field != text) return false;
  }
  return !updates.settings || values.settings == *updates.settings;
}

}  // namespace itemsmith
