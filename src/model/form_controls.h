#pragma once

// The form's controls as one table: each control that holds a value, its kind, and
// what it holds before start-up. The window, the in-memory form and the form's
// defaults all read this table; the window's layout adds only where each control
// sits, its caption and its input rule.

#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

enum class FormControlKind {
  kEdit,           // one line
  kMultiLineEdit,  // CR LF line breaks
  kCheckBox,
  kDropDown,   // the first item selected, none when the list is empty
  kCheckList,  // every item unchecked
};

struct FormControl {
  std::string_view name;  // a constant of model/control_names.h
  FormControlKind kind = FormControlKind::kEdit;
  CodePageText text;                // edit boxes
  bool checked = false;             // check boxes
  std::vector<CodePageText> items;  // drop-down lists and check lists
};

// Every control that holds a value, in the window's order.
const std::vector<FormControl>& FormControls();

// The table's row for a control; nullptr when the name holds no value.
const FormControl* FindFormControl(std::string_view name);

}  // namespace itemsmith
