#pragma once

// What an action changes on the form, as values: the window shows these after the
// action, and the command line applies them to its own values. Core returns them and
// never reaches a control.

#include <optional>
#include <utility>
#include <vector>

#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// The fields a regular expression's groups 1 to 3 fill: model, view and name, in that
// order. `groupCount` says how many of them the groups reach (0 to 3).
struct ExtractedFields {
  int groupCount = 0;
  CodePageText modelName;
  CodePageText view;
  CodePageText itemName;
};

struct FieldUpdates {
  // Edit boxes given a new text, in order.
  std::vector<std::pair<TextField, CodePageText>> texts;
  // Path boxes given a new path.
  std::vector<std::pair<PathField, NativePath>> paths;
  // Check-list items to check (positions from 0); nothing is unchecked.
  std::vector<std::pair<CheckListField, int>> checkedItems;

  // The tool's settings, all of them, when the action sets them (a loaded configuration).
  std::optional<ToolSettings> settings;

  // Drop-down positions and the step box's check, each when the action sets it (a
  // loaded configuration). The subtype and the location are positions in the lists of
  // the main type the form shows once `mainType` is applied; a main type that is already
  // selected keeps its lists as they are.
  std::optional<int> mainType;
  std::optional<int> subType;
  std::optional<int> location;
  std::optional<int> gender;
  std::optional<bool> autoIncrement;

  // What the action could not show as asked (a stored choice the tool does not know),
  // for the notices; the form keeps its value there.
  std::vector<Utf8Text> notices;

  bool empty() const {
    return texts.empty() && paths.empty() && checkedItems.empty() && !settings && !mainType &&
           !subType && !location && !gender && !autoIncrement;
  }
};

// The text fields that `fields` fills, in group order.
void AddExtracted(const ExtractedFields& fields, FieldUpdates& updates);

// The updates applied to `values`. A check-list position outside the list is ignored.
void ApplyFieldUpdates(const FieldUpdates& updates, FormValues& values);

// Whether `values` holds every text that `updates` sets.
bool ShowsFieldUpdates(const FormValues& values, const FieldUpdates& updates);

}  // namespace itemsmith
