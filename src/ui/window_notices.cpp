#include "ui/window_notices.h"

#include <cstdio>
#include <string>

#include "ui/async_tasks.h"
#include "ui/main_window.h"
#include "ui/notice_bubble.h"

namespace itemsmith {

WindowNotices::WindowNotices(MainWindow& window, AsyncTasks& tasks)
    : window_(&window), tasks_(tasks) {
  QObject::connect(&window, &MainWindow::closing, &tasks, [this] { Close(); });
}

void WindowNotices::PostNotice(std::string_view text) {
  // Text is UTF-8; a path that is not (possible on Linux) reaches standard error as its
  // bytes, while the window replaces what does not decode.
  std::fprintf(stderr, "itemsmith: %.*s\n", static_cast<int>(text.size()), text.data());
  if (!open_) return;
  tasks_.Post([this, line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] {
    // A minimised window has nothing to point at; standard error still has the line.
    if (!open_ || !window_ || !window_->isVisible() || window_->isMinimized()) return;
    window_->noticeBubble()->AddNotice(line);
  });
}

}  // namespace itemsmith
