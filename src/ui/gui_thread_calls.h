#pragma once

// Calls handed from any thread to the GUI thread, run there one per event in the order
// they were posted. The call itself travels through a queue under a mutex of ours, and
// only a named method crosses Qt's event queue: ThreadSanitizer, which cannot see Qt's
// own locks, sees every hand-over, so no report about our code needs suppressing.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace itemsmith {

class GuiThreadCalls : public QObject {
  Q_OBJECT

 public:
  // Create on the GUI thread. Calls still queued when it goes are dropped, unrun.
  explicit GuiThreadCalls(QObject* parent = nullptr) : QObject(parent) {}

  // Any thread, while this object lives: runs `call` on the GUI thread later.
  void Post(std::function<void()> call);

 private:
  Q_INVOKABLE void RunNext();

  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace itemsmith
