#include "ui/tool_style.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

// group_box_frame::kWidth, kHeight, kPixels: generated at build time.
#include "ui/group_box_frame.inc"

namespace itemsmith {
namespace {

// The application's style with two changes. A drop-down list opens below its box. And
// under Fusion a group box's frame is drawn from Fusion's own frame image, decoded at
// build time (tools/make_frame_image): Fusion loads it by file name, for which Qt loads
// every image-format plugin (and libjpeg) to ask whether it reads the file, and then
// decodes the PNG, a cost at start for one small image.
class ToolStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameGroupBox && DrawGroupBoxFrame(option, painter, widget)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  // Draws the frame as Fusion 6.4 does: its frame image stretched between 6-pixel
  // borders, below the title. False, leaving it to the base style, under another style
  // or Qt version or when the image is missing.
  bool DrawGroupBoxFrame(const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const {
    constexpr bool kFrameGeometryKnown = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
    if (!kFrameGeometryKnown || baseStyle()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
      return false;
    }
    if (!frameLoaded_) {
      frameLoaded_ = true;
      namespace frame = group_box_frame;
      if (frame::kWidth > 0) {
        frame_ = QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(frame::kPixels),
                                           frame::kWidth, frame::kHeight, QImage::Format_ARGB32));
      }
    }
    if (frame_.isNull()) return false;
    constexpr int kTitleGap = 3;
    const auto* group = qobject_cast<const QGroupBox*>(widget);
    const bool titled = !group || group->isCheckable() || !group->title().isEmpty();
    const int top = titled ? qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                  option->fontMetrics.height()) +
                                 kTitleGap
                           : kTitleGap;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), frame_);
    return true;
  }

  mutable bool frameLoaded_ = false;
  mutable QPixmap frame_;
};

}  // namespace

// The application's style becomes the tool's once, for every widget: set widget by
// widget, it would repolish each one, 0.7 ms of the start for seven controls.
void UseToolStyle() {
  if (dynamic_cast<ToolStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ToolStyle(QStyleFactory::create(QApplication::style()->name())));
}

}  // namespace itemsmith
