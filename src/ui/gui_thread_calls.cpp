#include "ui/gui_thread_calls.h"

#include <utility>

namespace itemsmith {

void GuiThreadCalls::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // One event per call keeps each call's place among the GUI thread's other events.
  QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void GuiThreadCalls::RunNext() {
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return;
    call = std::move(calls_.front());
    calls_.pop_front();
  }
  call();
}

}  // namespace itemsmith
