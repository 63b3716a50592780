#pragma once

// Control access over the main window's widgets, callable from any thread: the tool's
// one thread idiom. A worker reads and writes controls only through ControlAccess, and
// the GUI thread carries each operation out. On the GUI thread an operation runs at
// once; from another thread it is handed to the GUI thread and the caller waits for
// that one operation only. Texts cross here between the
// tool's code page and Qt's Unicode.
//
// Once the window has begun to close, every operation answers empty at once, and a
// caller already waiting is released with an empty answer: no worker can hang on a
// GUI thread that has stopped serving it, and none reaches a destroyed widget.

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "model/control_access.h"
#include "ui/gui_thread_calls.h"
#include "ui/main_window.h"

class QThread;

namespace itemsmith {

class QtControlAccess : public ControlAccess {
 public:
  // Create on the GUI thread. Closing begins with the window's `closing` signal or
  // with `BeginClose`.
  explicit QtControlAccess(MainWindow& window);
  ~QtControlAccess() override;

  CodePageText GetText(ControlName control) override;
  void SetText(ControlName control, std::string_view text) override;
  bool GetChecked(ControlName control) override;
  void ListClear(ControlName control) override;
  int ListAddItem(ControlName control, std::string_view text) override;
  int ListCount(ControlName control) override;
  CodePageText ListItemText(ControlName control, int position) override;
  int ListGetSelection(ControlName control) override;
  void ListSetSelection(ControlName control, int position) override;
  void ListReplaceItems(ControlName control, const std::vector<CodePageText>& items) override;
  int CheckListCount(ControlName control) override;
  bool CheckListIsChecked(ControlName control, int position) override;
  void CheckListSetChecked(ControlName control, int position, bool checked) override;
  void SetAlwaysOnTop(bool onTop) override;
  void SetCurrentPage(ControlName tabControl, int position) override;
  bool IsOpen() override;
  void PostNotice(std::string_view text) override;

  // From now on every operation answers empty; waiting callers are released. Any thread.
  void BeginClose();

 private:
  // Runs `operation` on the GUI thread and returns its answer, or `empty` when the
  // window is closing or gone.
  template <typename Result>
  Result Run(Result empty, std::function<Result(MainWindow&)> operation);
  // The same for an operation without an answer.
  void Run(std::function<void(MainWindow&)> operation);

  QPointer<MainWindow> window_;
  QThread* guiThread_;
  GuiThreadCalls calls_;  // hands operations to the GUI thread; drops them when gone
  std::mutex mutex_;
  std::condition_variable finished_;
  bool open_ = true;
};

}  // namespace itemsmith
