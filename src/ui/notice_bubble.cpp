#include "ui/notice_bubble.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>

namespace itemsmith {
namespace {

constexpr int kKeptNotices = 8;
constexpr int kMargin = 4;  // from the window's edges and from controls
// About what a reader of Chinese takes: a pause to look, then each character.
constexpr int kLookMilliseconds = 3000;
constexpr int kPerCharacterMilliseconds = 150;
constexpr int kLongestMilliseconds = 60000;
// The widths tried, widest first: a narrower bubble is taller but may fit a gap.
constexpr int kWidths[] = {720, 560, 420, 300, 200};
constexpr int kStep = 4;  // the search's rows, in pixels

// The lowest, then rightmost, place of `size` inside `area` that keeps a margin from
// every control.
QRect FreePlace(const QSize& size, const QRect& area, const QList<QRect>& controls) {
  for (int top = area.bottom() + 1 - size.height(); top >= area.top(); top -= kStep) {
    for (int left = area.right() + 1 - size.width(); left >= area.left();) {
      const QRect place(QPoint(left, top), size);
      const QRect kept = place.adjusted(-kMargin, -kMargin, kMargin, kMargin);
      const auto inTheWay =
          std::find_if(controls.begin(), controls.end(),
                       [&](const QRect& control) { return control.intersects(kept); });
      if (inTheWay == controls.end()) return place;
      // On to the first place left of the control in the way.
      left = std::min(left - 1, inTheWay->left() - kMargin - size.width());
    }
  }
  return {};
}

}  // namespace

NoticeBubble::NoticeBubble(QWidget* window, ControlRects controls)
    : QLabel(window), controls_(std::move(controls)) {
  setObjectName("notice");
  // Clicks, wheel turns and hovering go to the control under the bubble.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setTextFormat(Qt::PlainText);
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
  Place(text);
  show();
  raise();
  hideTimer_.start(ReadingMilliseconds(text));
}

QString NoticeBubble::Wrapped(const QString& text, int width) const {
  // Paths and long words break anywhere once no word boundary is left on the line.
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList lines;
  for (const QString& paragraph : text.split('\n')) {
    QTextLayout layout(paragraph, font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines.append(QString());
  }
  return lines.join('\n');
}

void NoticeBubble::Place(const QString& text) {
  const QRect area = parentWidget()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const QList<QRect> controls = controls_ ? controls_() : QList<QRect>();
  const int extra = 2 * (frameWidth() + margin()) + 2;  // frame and margins around the text
  // The text wrapped to fit `width`, and the bubble's size around it.
  const auto sized = [&](int width) {
    const QString wrapped = Wrapped(text, std::min(width, area.width()) - extra);
    const QSize needed = fontMetrics().boundingRect(QRect(), Qt::AlignLeft, wrapped).size();
    return std::pair(wrapped, needed + QSize(extra, extra));
  };
  for (const int width : kWidths) {
    const auto [wrapped, size] = sized(width);
    if (const QRect place = FreePlace(size, area, controls); !place.isNull()) {
      setText(wrapped);
      setGeometry(place);
      return;
    }
  }
  // No gap holds it: along the window's bottom, as wide as it is, over the controls.
  const auto [wrapped, size] = sized(area.width());
  const int height = std::min(size.height(), area.height());
  setText(wrapped);
  setGeometry(area.right() + 1 - size.width(), area.bottom() + 1 - height, size.width(), height);
}

void NoticeBubble::Dismiss() {
  // Once read or timed out, old lines do not come back with the next notice.
  hideTimer_.stop();
  lines_.clear();
  hide();
}

}  // namespace itemsmith
