/*
 * Connects one callback to the value-change signal of each control in the form's table and of five
 * settings controls. Watch picks the signal by the control's kind, and a kind it does not know
 * gets no connection. Start-up is completed before any connection is made.
 */
#include "ui/form_change_watch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <string_view>

#include "model/form_controls.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

namespace itemsmith {
namespace {

// Connects the signal that says the control's value changed, whatever its kind.
void Watch(QWidget* control, QObject* context, const std::function<void()>& changed) {
  // Captures `changed` by value, so each connection keeps its own copy after the caller's argument
  // is gone.
  const auto call = [changed] { changed(); };
  if (auto* box = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(box, &QLineEdit::textChanged, context, call);
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, context, call);
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    QObject::connect(check, &QCheckBox::stateChanged, context, call);
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    // One change can raise both signals, so `changed` may run twice for it.
    QObject::connect(list, &QComboBox::currentIndexChanged, context, call);
    // A list refilled with other items may keep its position yet change its text.
    QObject::connect(list, &QComboBox::currentTextChanged, context, call);
  } else if (auto* items = qobject_cast<QListWidget*>(control)) {
    // Raised when any item's data changes, its check state included.
    QObject::connect(items, &QListWidget::itemChanged, context, call);
  }
}

}  // namespace

void WatchFormChanges(MainWindow& window, QObject* context, std::function<void()> changed) {
  // Runs before any connection, so the check lists already hold their items when they are watched.
  window.CompleteStart();
  for (const FormControl& row : FormControls()) Watch(window.Control(row.name), context, changed);
  namespace s = settings_controls;
  for (const std::string_view name :
       {s::kClientKeys, s::kServerDatabase, s::kEdition, s::kReplaceOfficial, s::kInputEncoding}) {
    Watch(window.Control(name), context, changed);
  }
}

}  // namespace itemsmith
