#pragma once

// The binder between the window's controls and FormValues: the one place that reads or
// writes a control's value. It reads the whole form at once on the GUI thread and shows
// core's answers there; nothing else touches a value-holding control. Which control
// holds which field is the form's table (model/form_controls.h).
//
// Texts cross here between the tool's code page and Qt's Unicode. So that a long value
// costs the GUI thread only the widget's own work, both directions can be split: a
// snapshot taken on the GUI thread is converted on a worker, and updates are converted
// on a worker before the GUI thread shows them.

#include <QString>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/status.h"

namespace itemsmith {

class MainWindow;

// The form as read: every value but the texts, and the texts as Qt holds them, each a
// copy that shares nothing with the controls, so a worker may own it.
struct FormSnapshot {
  FormValues values;  // text and path fields empty until converted
  std::vector<std::pair<TextField, QString>> texts;
  std::vector<std::pair<PathField, QString>> paths;
};

// Updates with their texts converted for Qt.
struct ShownUpdates {
  std::vector<std::pair<TextField, QString>> texts;
  std::vector<std::pair<PathField, QString>> paths;
  std::vector<std::pair<CheckListField, int>> checkedItems;
  std::optional<ToolSettings> settings;
  // Drop-down positions and the step box's check (FieldUpdates says how they apply).
  std::optional<int> mainType;
  std::optional<int> subType;
  std::optional<int> location;
  std::optional<int> gender;
  std::optional<bool> autoIncrement;
};

// Any thread.
FormValues ToFormValues(FormSnapshot snapshot);
// The same for a write (a press, a batch, a save): a text holding a character the code
// page lacks is refused, naming the field and the character, instead of becoming "?".
Result<FormValues> ToWritableFormValues(FormSnapshot snapshot);
ShownUpdates ToShownUpdates(const FieldUpdates& updates);

class FormBinder {
 public:
  explicit FormBinder(MainWindow& window) : window_(window) {}

  // GUI thread: one read of every control, the settings dialog's too.
  FormSnapshot Snapshot();
  // The same, converted at once.
  FormValues Read() { return ToFormValues(Snapshot()); }

  // GUI thread: shows the updates, all in this one turn. Items outside a check list
  // or a drop-down list are ignored.
  void Show(const ShownUpdates& updates);
  void Show(const FieldUpdates& updates) { Show(ToShownUpdates(updates)); }

  // GUI thread: the main-type list filled from its catalog with the first selected, and
  // the lists that follow it.
  void ShowMainTypes();
  // GUI thread: the subtype and location lists for the main type now selected, each
  // with its first item selected.
  void ShowListsForMainType();

  // How many whole-form reads there have been, and how many calls came from a thread
  // other than the GUI thread (none should: tests check both).
  int reads() const { return reads_; }
  int callsOffGuiThread() const { return offGuiThread_.load(); }

 private:
  void CountCall();
  void ShowChoices(const ShownUpdates& updates);

  MainWindow& window_;
  int reads_ = 0;
  std::atomic<int> offGuiThread_ = 0;
};

}  // namespace itemsmith
