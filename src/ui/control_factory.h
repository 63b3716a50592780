#pragma once

// The window's controls, one Qt widget per entry of the layout table.

#include <string>
#include <vector>

#include "ui/window_layout.h"

class QComboBox;
class QListWidget;
class QWidget;

namespace itemsmith {

// The widget for `d`, a child of `parent`, with the layout's text, items and state; a
// check list comes empty (FillCheckList). Placing and naming it is the caller's part.
QWidget* MakeControl(const ControlDescription& d, QWidget* parent);

// Gives an empty check list its items, all unchecked, none current.
void FillCheckList(QListWidget* list, const std::vector<std::string>& labels);

// Lets a drop-down list show each of its items whole: its open list is made wide
// enough for the widest, and an item the closed box cannot hold gets a tooltip with
// its text (the box's own tooltip shows the chosen one). Again after the items or the
// font change.
void ShowItemsWhole(QComboBox* list);

}  // namespace itemsmith
