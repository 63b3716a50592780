#pragma once

// For the start-up comparison: once the window's first paint is complete (every widget
// painted and the backing store flushed to the display), prints the wall-clock time in
// nanoseconds on standard output and ends the event loop.
//
// Widgets paint inside the handling of an Expose or UpdateRequest of their native
// window, and the flush follows before that handling returns. So the probe notes the
// top-level widget's first Paint event and takes the time when the outermost event
// dispatch around it returns.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

class FirstPaintProbe : public QApplication {
 public:
  FirstPaintProbe(int& argc, char** argv) : QApplication(argc, argv) {}

  // The window whose first completed paint ends the run.
  void Watch(const QWidget& window) { window_ = &window; }

  bool notify(QObject* receiver, QEvent* event) override {
    if (!painted_ && receiver == window_ && event->type() == QEvent::Paint) painted_ = true;
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    if (painted_ && !reported_ && depth_ == 0) Report();
    return handled;
  }

 private:
  void Report() {
    reported_ = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    QTimer::singleShot(0, this, &QApplication::quit);
  }

  const QWidget* window_ = nullptr;
  int depth_ = 0;
  bool painted_ = false;
  bool reported_ = false;
};
