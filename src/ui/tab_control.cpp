#include "ui/tab_control.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "ui/caption_font.h"

namespace itemsmith {
namespace {

QStringList InstalledFamilies(std::initializer_list<const char*> wanted) {
  const QStringList installed = QFontDatabase::families();
  QStringList found;
  for (const char* family : wanted) {
    if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) found << family;
  }
  return found;
}

}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)) {
  setFocusPolicy(Qt::NoFocus);
  tabBar_->setFocusPolicy(Qt::NoFocus);
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  // Headers in SimSun 12 px where it is installed, else in the window's font (whose CJK
  // characters come from the caption font), else in a CJK font that is installed. Only
  // installed families are named: Qt asks fontconfig for the aliases of a missing one, a
  // millisecond of the start each.
  QFont headerFont = font();
  QStringList families = InstalledFamilies({"SimSun", "NSimSun"});
  if (families.isEmpty() && CaptionFontFamily().isEmpty()) {
    families = InstalledFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC"});
  }
  if (!families.isEmpty()) headerFont.setFamilies(families);
  headerFont.setPixelSize(12);
  headerFont.setWeight(QFont::Normal);
  headerFont.setHintingPreference(QFont::PreferNoHinting);  // as the window's font
  tabBar_->setFont(headerFont);
  connect(tabBar_, &QTabBar::currentChanged, this, &TabControl::ShowCurrentPage);
}

QWidget* TabControl::AddPage(const QString& caption, bool enabled) {
  auto* page = new QWidget(this);
  page->setGeometry(rect());
  pages_.append(page);
  const int index = tabBar_->addTab(caption);
  tabBar_->setTabEnabled(index, enabled);
  if (!enabled) tabBar_->setTabTextColor(index, QColor(128, 128, 128));
  PlaceTabBar();
  ShowCurrentPage();
  return page;
}

int TabControl::count() const { return static_cast<int>(pages_.size()); }

int TabControl::currentIndex() const { return tabBar_->currentIndex(); }

QWidget* TabControl::page(int index) const {
  return index >= 0 && index < count() ? pages_[index] : nullptr;
}

bool TabControl::SetCurrentPage(int index) {
  // QTabBar refuses a disabled tab only for clicks and keys, not from code.
  if (index < 0 || index >= count() || !tabBar_->isTabEnabled(index)) return false;
  tabBar_->setCurrentIndex(index);
  return true;
}

void TabControl::ShowCurrentPage() {
  const int current = tabBar_->currentIndex();
  for (int i = 0; i < count(); ++i) pages_[i]->setVisible(i == current);
  tabBar_->raise();
}

void TabControl::PlaceTabBar() {
  const QSize hint = tabBar_->sizeHint();
  tabBar_->setGeometry(0, 0, qMin(hint.width(), width()), hint.height());
}

void TabControl::paintEvent(QPaintEvent*) {
  // The pane's frame, below the headers; the pages themselves are transparent.
  QPainter painter(this);
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  option.rect = rect().adjusted(0, tabBar_->height() - 1, 0, 0);
  option.tabBarSize = tabBar_->size();
  option.shape = QTabBar::RoundedNorth;
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void TabControl::resizeEvent(QResizeEvent*) {
  for (QWidget* page : pages_) page->setGeometry(rect());
  PlaceTabBar();
}

}  // namespace itemsmith
