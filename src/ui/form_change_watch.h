#pragma once

// Who needs to know that the form may hold other values now (the batch preview, which is
// made from the whole form) hears it from every value-holding control: the form's table
// of controls and the settings dialog's. Changes made by code (a press stepping the
// identifier, a loaded configuration) are heard like the user's.

#include <functional>

class QObject;

namespace itemsmith {

class MainWindow;

// GUI thread. Calls `changed` on the GUI thread after any control's value changes, for
// as long as `context` lives. Completes start-up first, so the check lists have items.
void WatchFormChanges(MainWindow& window, QObject* context, std::function<void()> changed);

}  // namespace itemsmith
