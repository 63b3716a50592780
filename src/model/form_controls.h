#pragma once

// The form's controls as one table: each control that holds a value, its kind, what it
// holds before start-up and the field of FormValues that holds its value. The window's
// binder, the form's defaults and the field updates all read this table; the window's
// layout adds only where each control sits, its caption and its input rule.

#include <string_view>
#include <variant>
#include <vector>

#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

enum class FormControlKind {
  kEdit,           // one line
  kMultiLineEdit,  // CR LF line breaks
  kCheckBox,
  kDropDown,   // the first item selected, none when the list is empty
  kCheckList,  // every item unchecked
};

// The field of FormValues a control's value lives in. A drop-down list is a Selection,
// except the gender list, which is held as its position alone. The two target boxes hold
// paths, which are no code-page text.
using TextField = CodePageText FormValues::*;
using PathField = NativePath FormValues::*;
using CheckField = bool FormValues::*;
using SelectionField = Selection FormValues::*;
using PositionField = int FormValues::*;
using CheckListField = std::vector<bool> FormValues::*;
using FormField =
    std::variant<TextField, PathField, CheckField, SelectionField, PositionField, CheckListField>;

struct FormControl {
  std::string_view name;  // a constant of model/control_names.h
  FormControlKind kind = FormControlKind::kEdit;
  FormField field;
  CodePageText text;                // edit boxes (empty for a path box)
  bool checked = false;             // check boxes
  std::vector<CodePageText> items;  // drop-down lists and check lists
};

// Every control that holds a value, in the window's order.
const std::vector<FormControl>& FormControls();

// The table's row for a control, or for the control of a field; nullptr when there is
// none.
const FormControl* FindFormControl(std::string_view name);
const FormControl* FindFormControl(const FormField& field);

}  // namespace itemsmith
