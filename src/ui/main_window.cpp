#include "ui/main_window.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QWindow>
#include <limits>

#include "model/control_names.h"
#include "ui/caption_font.h"
#include "ui/escape_closer.h"
#include "ui/input_rule_filter.h"
#include "ui/notice_bubble.h"
#include "ui/tab_control.h"
#include "ui/window_layout.h"

// group_box_frame::kWidth, kHeight, kPixels: generated at build time.
#include "ui/group_box_frame.inc"

namespace itemsmith {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt keeps LF line breaks; the layout's multi-line texts use CR LF.
QString MultiLine(std::string_view text) {
  QString qt = Utf8(text);
  qt.replace("\r\n", "\n");
  qt.replace('\r', '\n');
  return qt;
}

void PaintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  widget->setPalette(colours);
}

QLineEdit* MakeEdit(const ControlDescription& d, QWidget* parent) {
  auto* box = new QLineEdit(Utf8(d.text), parent);
  box->setMaxLength(std::numeric_limits<int>::max());  // Qt's default cuts at 32767
  box->setFrame(d.kind != ControlKind::kBorderlessEdit);
  box->setAlignment((d.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  box->setCursorPosition(0);
  if (d.rule != InputRule::kText) new InputRuleFilter(box, d.rule);
  return box;
}

QPlainTextEdit* MakeMultiLineEdit(const ControlDescription& d, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setPlainText(MultiLine(d.text));
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setTabChangesFocus(true);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return box;
}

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

// The application's style becomes the tool's once, for every widget: set widget by
// widget, it would repolish each one, 0.7 ms of the start for seven controls.
void UseToolStyle() {
  if (dynamic_cast<ToolStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ToolStyle(QStyleFactory::create(QApplication::style()->name())));
}

QComboBox* MakeDropDown(const ControlDescription& d, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  for (const std::string& item : d.items) list->addItem(Utf8(item));
  list->setCurrentIndex(d.items.empty() ? -1 : 0);
  // The list opens below the box (not over it, as some styles do) and ends about 160
  // pixels below the box's top, scrolling when the items do not fit.
  const int itemHeight = list->fontMetrics().height() + 1;
  list->setMaxVisibleItems(qMax(1, (160 - d.height) / itemHeight));
  return list;
}

// An empty check list; FillCheckList gives it its items.
QListWidget* MakeCheckList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFrameShape(QFrame::Box);
  list->setFrameShadow(QFrame::Plain);
  list->setLineWidth(1);
  list->setSortingEnabled(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setCurrentRow(-1);
  return list;
}

void FillCheckList(QListWidget* list, const std::vector<std::string>& labels) {
  for (const std::string& label : labels) {
    auto* item = new QListWidgetItem(Utf8(label), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Items two pixels taller than the list would make them.
  if (list->count() > 0) {
    const int height = list->sizeHintForRow(0) + 2;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, height));
  }
  list->setCurrentRow(-1);
}

// A press, key or wheel turn: what may act on a control.
bool IsUserAction(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

QWidget* MakeControl(const ControlDescription& d, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::kEdit:
    case ControlKind::kBorderlessEdit:
      return MakeEdit(d, parent);
    case ControlKind::kMultiLineEdit:
      return MakeMultiLineEdit(d, parent);
    case ControlKind::kDropDown:
      return MakeDropDown(d, parent);
    case ControlKind::kCheckList:
      return MakeCheckList(parent);
    case ControlKind::kCheckBox: {
      auto* box = new QCheckBox(Utf8(d.text), parent);
      box->setChecked(d.checked);
      PaintWhite(box);
      return box;
    }
    case ControlKind::kLabel:
    case ControlKind::kTransparentLabel: {
      auto* label = new QLabel(Utf8(d.text), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setTextFormat(Qt::PlainText);
      if (d.kind == ControlKind::kLabel) PaintWhite(label);
      return label;
    }
    case ControlKind::kGroupBox: {
      auto* group = new QGroupBox(Utf8(d.text), parent);
      group->setFocusPolicy(Qt::NoFocus);
      PaintWhite(group);
      return group;
    }
    case ControlKind::kButton: {
      auto* button = new QPushButton(Utf8(d.text), parent);
      button->setAutoDefault(false);  // Enter clicks no button
      button->setDefault(false);
      return button;
    }
  }
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(Utf8(controls::kMainWindow));
  setWindowTitle(Utf8(kWindowTitle));
  // The client area is the tab control; the window manager adds the frame around it.
  setFixedSize(kTabControlWidth, kTabControlHeight);
  UseToolStyle();
  // The layout is measured for a 12-pixel GUI font: keep the desktop's family but that
  // size, so captions fit their fixed boxes whatever the desktop's point size and dpi.
  UseCaptionFontAsFallback();
  QFont guiFont = QApplication::font();
  guiFont.setPixelSize(12);
  // Unhinted glyphs: hinting the CJK outlines costs several milliseconds of the first
  // paint, and the antialiased captions read the same without it.
  guiFont.setHintingPreference(QFont::PreferNoHinting);
  setFont(guiFont);

  tabs_ = new TabControl(this);
  tabs_->setObjectName(Utf8(controls::kTabs));
  tabs_->setGeometry(0, 0, kTabControlWidth, kTabControlHeight);
  tabs_->AddPage(Utf8(kFirstPageCaption), true);
  tabs_->AddPage(Utf8(kSecondPageCaption), true);
  tabs_->SetCurrentPage(0);
  controls_.emplace(std::string(controls::kTabs), tabs_);

  BuildControls();
  new EscapeCloser(this);
  notices_ = new NoticeBubble(Control(controls::kInsertButton));
  CentreOnPrimaryScreen();
  // Sees every event first, so a user's action completes start-up before it is handled.
  qApp->installEventFilter(this);
}

void MainWindow::CompleteStart() {
  if (startCompleted_) return;
  startCompleted_ = true;
  qApp->removeEventFilter(this);
  for (const auto& [list, labels] : unfilledLists_) FillCheckList(list, *labels);
  unfilledLists_.clear();
  Q_EMIT completingStart();
}

bool MainWindow::event(QEvent* event) {
  // The window's own paint comes first in its first paint; the rest follows in the same
  // turn, so the queued completion runs once the painted frame is on the screen.
  if (event->type() == QEvent::Paint && !completionQueued_) {
    completionQueued_ = true;
    QMetaObject::invokeMethod(this, &MainWindow::CompleteStart, Qt::QueuedConnection);
  }
  return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject*, QEvent* event) {
  if (IsUserAction(event->type())) CompleteStart();
  return false;
}

void MainWindow::BuildControls() {
  QWidget* page = tabs_->page(0);
  for (const ControlDescription& d : WindowLayout()) {
    QWidget* parent = d.parent.empty() ? page : Control(d.parent);
    if (!parent) parent = page;
    QWidget* control = MakeControl(d, parent);
    control->setObjectName(Utf8(d.name));
    control->setGeometry(d.left, d.top, d.width, d.height);
    controls_.emplace(d.name, control);
    if (d.kind == ControlKind::kCheckList) {
      unfilledLists_.emplace_back(static_cast<QListWidget*>(control), &d.items);
    }
  }
}

QWidget* MainWindow::Control(std::string_view name) {
  const auto found = controls_.find(name);
  // A misspelt name would answer empty and go unnoticed.
  Q_ASSERT_X(found != controls_.end(), "MainWindow::Control", "no control of that name");
  if (found == controls_.end()) return nullptr;
  if (!startCompleted_ && qobject_cast<QListWidget*>(found->second)) CompleteStart();
  return found->second;
}

void MainWindow::SetAlwaysOnTop(bool onTop) {
  // Changing the widget's flags would hide a shown window; the native window takes the
  // hint in place, and the widget's flags are kept in step for whoever reads them.
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  if (QWindow* native = windowHandle()) {
    overrideWindowFlags(flags);
    native->setFlag(Qt::WindowStaysOnTopHint, onTop);
  } else {
    setWindowFlags(flags);  // not shown yet: nothing to hide
  }
}

void MainWindow::CentreOnPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // move() places the outer frame, which is what is centred.
  move(area.x() + (area.width() - kWindowOuterWidth) / 2,
       area.y() + (area.height() - kWindowOuterHeight) / 2);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    Q_EMIT closing();
  }
  if (notices_) notices_->Dismiss();
  event->accept();
}

}  // namespace itemsmith
