#pragma once

// A small bubble inside the window that shows the latest notices, newest first, like a
// tooltip. It is placed where it covers no control of the page shown: the lowest free
// spot of the window that holds its text, wrapped narrower when that is what fits. Only
// a text too long for any free spot is shown at the window's bottom over controls; even
// then it lets every click and key through to the controls under it, so it never
// swallows an action, and it takes no focus. It hides after a reading time that grows
// with its text, or when `Dismiss` is called.

#include <QLabel>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace itemsmith {

class NoticeBubble : public QLabel {
  Q_OBJECT

 public:
  // The rectangles, in `window`'s coordinates, of the controls the bubble must not cover.
  using ControlRects = std::function<QList<QRect>()>;

  // The bubble lies inside `window` and keeps off `controls`.
  NoticeBubble(QWidget* window, ControlRects controls);

  // Adds a notice at the top (a few are kept) and shows the bubble.
  void AddNotice(const QString& notice);

  // The notices shown, newest first.
  QStringList lines() const { return lines_; }

  // How long a bubble holding `text` stays: longer texts need longer to read.
  static int ReadingMilliseconds(const QString& text);

  void Dismiss();

 private:
  // Shows `text` wrapped and placed as above.
  void Place(const QString& text);
  // `text` with line breaks where it has to wrap to fit `width` pixels.
  QString Wrapped(const QString& text, int width) const;

  ControlRects controls_;
  QStringList lines_;
  QTimer hideTimer_;
};

}  // namespace itemsmith
