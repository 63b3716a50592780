#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

#include "model/control_names.h"
#include "ui/caption_font.h"
#include "ui/control_factory.h"
#include "ui/escape_closer.h"
#include "ui/notice_bubble.h"
#include "ui/settings_dialog.h"
#include "ui/tab_control.h"
#include "ui/tool_style.h"
#include "ui/utf8_text.h"
#include "ui/window_layout.h"

namespace itemsmith {
namespace {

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
  for (auto& [name, control] : BuildSettingsControls(tabs_->page(1), this)) {
    controls_.emplace(std::move(name), control);
  }
  new EscapeCloser(this);
  notices_ = new NoticeBubble(this, [this] { return ControlRects(); });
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

QList<QRect> MainWindow::ControlRects() const {
  QList<QRect> rects;
  rects.append(QRect(tabs_->tabBar()->mapTo(this, QPoint(0, 0)), tabs_->tabBar()->size()));
  const QWidget* page = tabs_->page(tabs_->currentIndex());
  if (!page) return rects;
  for (const QObject* child : page->children()) {
    const auto* control = qobject_cast<const QWidget*>(child);
    if (!control || control->isHidden() || control->isWindow()) continue;
    rects.append(QRect(control->mapTo(this, QPoint(0, 0)), control->size()));
  }
  return rects;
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
