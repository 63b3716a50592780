#pragma once

// The window's notices: each is printed to standard error at once and shown in the
// notice bubble by the GUI thread, so a notice never waits for the GUI thread (a writer
// draining while the window closes still gets through). Once the window has begun to
// close, notices go to standard error only.

#include <QPointer>
#include <atomic>
#include <string_view>

#include "model/notice_sink.h"

namespace itemsmith {

class AsyncTasks;
class MainWindow;

class WindowNotices : public NoticeSink {
 public:
  // GUI thread. `tasks` carries the notices to the GUI thread and must outlive this.
  WindowNotices(MainWindow& window, AsyncTasks& tasks);

  // Any thread.
  void PostNotice(std::string_view text) override;

  // From now on notices go to standard error only. Any thread.
  void Close() { open_ = false; }

 private:
  QPointer<MainWindow> window_;
  AsyncTasks& tasks_;
  std::atomic<bool> open_ = true;
};

}  // namespace itemsmith
