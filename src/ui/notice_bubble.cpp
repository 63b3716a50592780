#include "ui/notice_bubble.h"

#include <algorithm>

namespace itemsmith {
namespace {

constexpr int kKeptNotices = 8;
constexpr int kMargin = 4;  // from the window's edges
// About what a reader of Chinese takes: a pause to look, then each character.
constexpr int kLookMilliseconds = 3000;
constexpr int kPerCharacterMilliseconds = 150;
constexpr int kLongestMilliseconds = 60000;

}  // namespace

NoticeBubble::NoticeBubble(QWidget* anchor) : QLabel(anchor->window()), anchor_(anchor) {
  setObjectName("notice");
  // Clicks, wheel turns and hovering go to the control under the bubble.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setFrameShape(QFrame::Box);
  setMargin(4);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 225));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  hide();
  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &NoticeBubble::Dismiss);
}

int NoticeBubble::ReadingMilliseconds(const QString& text) {
  const qsizetype characters = text.size();
  const qsizetype total = kLookMilliseconds + characters * kPerCharacterMilliseconds;
  return static_cast<int>(std::min<qsizetype>(total, kLongestMilliseconds));
}

void NoticeBubble::AddNotice(const QString& notice) {
  lines_.prepend(notice);
  while (lines_.size() > kKeptNotices) lines_.removeLast();
  const QString text = lines_.join('\n');
  setText(text);
  Place();
  show();
  raise();
  hideTimer_.start(ReadingMilliseconds(text));
}

void NoticeBubble::Place() {
  QWidget* window = parentWidget();
  const int widest = std::max(1, window->width() - 2 * kMargin);
  setMaximumWidth(widest);
  adjustSize();
  const QPoint below = anchor_->mapTo(window, QPoint(0, anchor_->height() + 2));
  // Moved left when it would reach past the window's right edge, so it is never cut.
  const int left =
      std::clamp(below.x(), kMargin, std::max(kMargin, window->width() - kMargin - width()));
  move(left, below.y());
}

void NoticeBubble::Dismiss() {
  // Once read or timed out, old lines do not come back with the next notice.
  hideTimer_.stop();
  lines_.clear();
  hide();
}

}  // namespace itemsmith
