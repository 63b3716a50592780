#pragma once

// The main window's controls as one table: what each control is, where it sits, its
// caption and input rule. What a control holds at start comes from the form's table
// (model/form_controls.h); the window is built from this table alone.

#include <string>
#include <string_view>
#include <vector>

#include "model/input_rules.h"
#include "platform/text_types.h"

namespace itemsmith {

inline constexpr int kWindowOuterWidth = 1116;  // frame and caption included
inline constexpr int kWindowOuterHeight = 741;
inline constexpr int kTabControlWidth = 1112;  // fills the client area
inline constexpr int kTabControlHeight = 712;

enum class ControlKind {
  kEdit,            // one line, 1-pixel border
  kBorderlessEdit,  // one line, no border
  kMultiLineEdit,   // both scroll bars, no wrapping, Enter starts a line
  kDropDown,        // choose only, never typed into
  kCheckBox,
  kCheckList,         // one check box per item
  kLabel,             // white background
  kTransparentLabel,  // the page shows through
  kGroupBox,
  kButton,
};

struct ControlDescription {
  ControlKind kind = ControlKind::kLabel;
  Utf8Text name;    // object name, a constant of model/control_names.h
  Utf8Text parent;  // a group box's name; empty for the first page of the tab control
  int left = 0;     // from the parent's top-left corner
  int top = 0;
  int width = 0;
  int height = 0;
  Utf8Text text;  // caption or default text; multi-line text uses CR LF
  InputRule rule = InputRule::kText;
  bool centred = false;         // edit boxes: centred text, else left-aligned
  bool checked = false;         // check boxes
  std::vector<Utf8Text> items;  // drop-down lists (first one selected) and check lists
};

// Every control of the window's first page, parents before their children.
const std::vector<ControlDescription>& WindowLayout();

// The window's title and the tab pages' captions, UTF-8.
inline constexpr std::string_view kWindowTitle = "KX辅助工具_qv";
inline constexpr std::string_view kFirstPageCaption = "单项生成";
inline constexpr std::string_view kSecondPageCaption = "批量生成";

}  // namespace itemsmith
