#pragma once

// A small bubble under a control that shows the latest notices, newest first, like a
// tooltip. It lies inside the window and lets every click and key through to the
// controls under it, so it never swallows an action; it takes no focus. It hides after
// a reading time that grows with its text, or when `Dismiss` is called.

#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace itemsmith {

class NoticeBubble : public QLabel {
  Q_OBJECT

 public:
  // The bubble appears just below `anchor`, inside `anchor`'s window.
  explicit NoticeBubble(QWidget* anchor);

  // Adds a notice at the top (a few are kept) and shows the bubble.
  void AddNotice(const QString& notice);

  // The notices shown, newest first.
  QStringList lines() const { return lines_; }

  // How long a bubble holding `text` stays: longer texts need longer to read.
  static int ReadingMilliseconds(const QString& text);

  void Dismiss();

 private:
  void Place();

  QWidget* anchor_;
  QStringList lines_;
  QTimer hideTimer_;
};

}  // namespace itemsmith
