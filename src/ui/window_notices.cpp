#include "ui/window_notices.h"

#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "ui/async_tasks.h"
#include "ui/main_window.h"
#include "ui/notice_bubble.h"

namespace itemsmith {

WindowNotices::WindowNotices(MainWindow& window, AsyncTasks& tasks)
    : window_(&window), tasks_(tasks) {
  QObject::connect(&window, &MainWindow::closing, &tasks, [this] { Close(); });
}

void WindowNotices::PostNotice(std::string_view text) {
  const std::string utf8 = CodePageToUtf8(text);
  std::fprintf(stderr, "itemsmith: %s\n", utf8.c_str());
  if (!open_) return;
  tasks_.Post([this, line = QString::fromStdString(utf8)] {
    // A minimised window has nothing to point at; standard error still has the line.
    if (!open_ || !window_ || !window_->isVisible() || window_->isMinimized()) return;
    window_->noticeBubble()->AddNotice(line);
  });
}

}  // namespace itemsmith
