/*
 * Builds the form's start-up values from the control table, and switches the main type while
 * keeping subtype and location in step. DefaultFormValues first writes every control's design-time
 * value into its member. It then calls SelectMainType(0), which replaces the design-time main type
 * with the catalog's first item and resets the dependent lists.
 */
#include "model/form_values.h"

#include <type_traits>
#include <variant>

#include "model/catalogs.h"
#include "model/form_controls.h"

namespace itemsmith {
namespace {

Selection FirstOf(const std::vector<CodePageText>& items) {
  // An empty list gives the default Selection: index -1 and empty text.
  return items.empty() ? Selection{} : Selection{0, items.front()};
}

// A control's value before start-up, into its field.
void SetDefault(const FormControl& control, FormValues& values) {
  // The variant's alternative picks the branch at compile time; the final branch is the
  // CheckListField case, one unchecked flag per item.
  std::visit(
      [&](auto field) {
        using Field = decltype(field);
        if constexpr (std::is_same_v<Field, TextField>) {
          values.*field = control.text;
        } else if constexpr (std::is_same_v<Field, PathField>) {
          values.*field = NativePath();
        } else if constexpr (std::is_same_v<Field, CheckField>) {
          values.*field = control.checked;
        } else if constexpr (std::is_same_v<Field, SelectionField>) {
          values.*field = FirstOf(control.items);
        } else if constexpr (std::is_same_v<Field, PositionField>) {
          // Gender keeps only its position: 0 for the first item, -1 when the list is empty.
          values.*field = control.items.empty() ? -1 : 0;
        } else {
          values.*field = std::vector<bool>(control.items.size(), false);
        }
      },
      control.field);
}

}  // namespace

void SelectMainType(FormValues& values, int position) {
  const Catalog& types = MainTypeCatalog();
  const bool valid = position >= 0 && position < static_cast<int>(types.size());
  // An out-of-range position clears the main type to index -1, and the subtype and location lists
  // are then looked up with -1.
  values.mainType = valid ? Selection{position, types[static_cast<size_t>(position)]} : Selection{};
  values.subType = FirstOf(SubtypeCatalogFor(values.mainType.index));
  values.location = FirstOf(LocationCatalogFor(values.mainType.index));
}

FormValues DefaultFormValues() {
  FormValues values;
  for (const FormControl& control : FormControls()) SetDefault(control, values);
  // Start-up replaces the design-time main-type list with the catalog.
  SelectMainType(values, 0);
  return values;
}

}  // namespace itemsmith
