// What the user does to the window: choosing pages, choosing from a list (only the
// user raises events) and Escape, which closes the window from any control.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>

#include "model/control_names.h"
#include "ui/tab_control.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;

TEST_F(WindowTest, BothPagesCanBeChosenAndOthersAreRefused) {
  TabControl* tabs = window->tabControl();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabBar()->tabText(0), "单项生成");
  EXPECT_EQ(tabs->tabBar()->tabText(1), "批量生成");
  EXPECT_TRUE(tabs->tabBar()->isTabEnabled(1));
  EXPECT_EQ(tabs->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(tabs->page(0)->isVisible());

  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(tabs->page(1)->isVisible());
  EXPECT_FALSE(tabs->page(0)->isVisible());
  EXPECT_FALSE(tabs->SetCurrentPage(7));
  EXPECT_FALSE(tabs->SetCurrentPage(-1));
  EXPECT_EQ(tabs->currentIndex(), 1);
  tabs->SetCurrentPage(0);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(tabs->page(0)->isVisible());
}

TEST_F(WindowTest, OnlyTheUserRaisesEvents) {
  auto* mainType = Find<QComboBox>(c::kMainType);
  QSignalSpy chosen(mainType, &QComboBox::activated);
  mainType->setCurrentIndex(2);
  binder->ShowMainTypes();
  binder->ShowListsForMainType();
  EXPECT_EQ(chosen.count(), 0);

  // The user's choice does raise it, after the selection has changed.
  binder->ShowMainTypes();
  int selectionSeen = -2;
  QObject::connect(mainType, &QComboBox::activated, [&] { selectionSeen = Read().mainType.index; });
  mainType->setFocus(Qt::TabFocusReason);
  QTest::keyClick(mainType, Qt::Key_Down);
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(selectionSeen, 1);
}

TEST_F(WindowTest, EscapeClosesFromAMultiLineBox) {
  QSignalSpy closing(window.get(), &MainWindow::closing);
  auto* script = Find<QPlainTextEdit>(c::kScript);
  script->setFocus(Qt::TabFocusReason);
  QTest::keyClick(script, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closing.count(), 1);
}

TEST_F(WindowTest, EscapeClosesWithADropDownListOpen) {
  auto* gender = Find<QComboBox>(c::kGender);
  gender->setFocus(Qt::TabFocusReason);
  gender->showPopup();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  // As a real key arrives: at the pop-up's native window, not at the drop-down list.
  QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(popup->isVisible());
}

TEST_F(WindowTest, EscapeInAnotherWindowLeavesThisOneOpen) {
  QWidget other;
  auto* box = new QLineEdit(&other);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace itemsmith
