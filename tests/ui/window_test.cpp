// The window as laid out: its frame, every control of the table with its defaults, the
// tab pages, the keys, and that only the user raises events.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabBar>
#include <QWheelEvent>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "ui/code_page_text.h"
#include "ui/tab_control.h"
#include "ui/window_layout.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;

TEST_F(WindowTest, FixedCentredFrameWithoutMaximise) {
  EXPECT_EQ(window->windowTitle(), "KX辅助工具_qv");
  // Equal minimum and maximum sizes are what keep the frame from being resized by the user.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  // The title-bar hints are tested one bit at a time: minimise and close must be set, while
  // maximise and stay-on-top must not be.
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Integer division rounds the centring down. For example, on a 1920 by 1080 primary screen at
  // the origin, the expected corner is ((1920 - 1116) / 2, (1080 - 741) / 2) = (402, 169).
  EXPECT_EQ(window->pos(), QPoint(screen.x() + (screen.width() - 1116) / 2,
                                  screen.y() + (screen.height() - 741) / 2));
}

// Whether an image-format plugin is mapped into this process.
bool ImagePluginsLoaded() {
  // This relies on Linux's per-process memory map, where each line names a mapped file. If the
  // file cannot be opened, the loop reads nothing and the function reports false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/imageformats/") != std::string::npos) return true;
  }
  return false;
}

// The group box frame's image is read without Qt's plugin probe, which would load every
// image-format plugin (and libjpeg) at start.
TEST(WindowPaint, LoadsNoImagePlugin) {
  // A plugin stays mapped once it is loaded, so after an earlier test in the same process the
  // final check could not tell anything; the test skips rather than fails.
  if (ImagePluginsLoaded()) GTEST_SKIP() << "an earlier test in this process loaded them";
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Grabbing paints the whole window, group box frames included, before the map is read a second
  // time.
  EXPECT_FALSE(window.grab().isNull());
  EXPECT_FALSE(ImagePluginsLoaded());
}

// ... and the frames look as the application's style draws them.
TEST_F(WindowTest, GroupBoxesLookAsTheApplicationStyleDrawsThem) {
  QStyle* base = QApplication::style();  // the tool's, over the desktop's
  // A proxy style is unwrapped so that the name compared is that of the style it draws through.
  if (auto* proxy = qobject_cast<QProxyStyle*>(base)) base = proxy->baseStyle();
  if (base->name().compare("fusion", Qt::CaseInsensitive) != 0) {
    GTEST_SKIP() << "the frame is drawn by the tool only under Fusion";
  }
  // A fresh instance of the same base style, with nothing of the tool's drawing, serves as the
  // reference.
  std::unique_ptr<QStyle> plain(QStyleFactory::create(base->name()));
  for (std::string_view name : {c::kJobsGroup, c::kFlagsGroup, c::kTradeGroup}) {
    auto* group = Find<QGroupBox>(name);
    // Each group box is grabbed twice, once with its own style and once with the plain one. Its
    // own style is put back afterwards, so the window is left as it was for the next name.
    const QImage tool = group->grab().toImage();
    QStyle* own = group->style();
    group->setStyle(plain.get());
    const QImage base = group->grab().toImage();
    group->setStyle(own);
    // QImage equality compares the pixels, so any difference in how the frame is drawn fails for
    // that group.
    EXPECT_EQ(tool, base) << name;
  }
}

// The check lists get their items once the first paint is done, in one turn, and before
// anything can act on them: code reaching a list through the window, or a user's press
// or key anywhere. Looked up by object name here, which completes nothing.
TEST(WindowStart, CheckListsAreFilledAfterTheFirstPaintAndBeforeAnyAction) {
  // The list is looked up by object name so that looking it up does not fill it. A missing list
  // gives -1, so it cannot pass for an empty one.
  const auto count = [](MainWindow& window, std::string_view name) {
    auto* list = window.findChild<QListWidget*>(QString::fromUtf8(name.data(), name.size()));
    return list ? list->count() : -1;
  };
  const int jobs = static_cast<int>(JobCatalog().size());
  {
    MainWindow window;
    // The spy proves that start-up completes exactly once, whichever way it is triggered.
    QSignalSpy completing(&window, &MainWindow::completingStart);
    EXPECT_EQ(count(window, c::kJobs), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The lists are filled after the first paint rather than at exposure, so the test polls until
    // the count is reached instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(window, c::kJobs) == jobs; }));
    EXPECT_EQ(count(window, c::kFlags), static_cast<int>(FlagCatalog().size()));
    EXPECT_EQ(count(window, c::kTrade), static_cast<int>(TradeCatalog().size()));
    EXPECT_EQ(completing.count(), 1);
  }
  {
    MainWindow window;  // never shown: code asking for a list gets it filled
    EXPECT_EQ(count(window, c::kFlags), 0);
    // Asking for the jobs list through ControlAs fills it. The flags list, checked before and
    // after, shows that the other lists are filled in the same turn.
    EXPECT_EQ(window.ControlAs<QListWidget>(c::kJobs)->count(), jobs);
    EXPECT_EQ(count(window, c::kFlags), static_cast<int>(FlagCatalog().size()));
  }
  {
    MainWindow window;  // a read before the first paint sees the lists' unchecked items
    FormBinder binder(window);
    EXPECT_EQ(binder.Read().trade, std::vector<bool>(TradeCatalog().size(), false));
    // The read returned an all-false vector of the catalog's size, yet the trade list itself is
    // still empty.
    EXPECT_EQ(count(window, c::kTrade), 0);
  }
  // A fresh, unshown window is used for each kind of user input: a mouse press, a key press and a
  // wheel turn.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::KeyPress, QEvent::Wheel}) {
    MainWindow window;
    QSignalSpy completing(&window, &MainWindow::completingStart);
    std::unique_ptr<QEvent> event;
    if (type == QEvent::KeyPress) {
      event = std::make_unique<QKeyEvent>(type, Qt::Key_Space, Qt::NoModifier);
    } else if (type == QEvent::Wheel) {
      // One standard wheel notch (120 eighths of a degree, negative so scrolling down) at local
      // point (5, 5).
      event = std::make_unique<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120),
                                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    } else {
      event = std::make_unique<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                            Qt::LeftButton, Qt::NoModifier);
    }
    // At a list of another window: the user is acting, so start-up completes first.
    QListWidget other;
    // sendEvent delivers the event at once, so the checks below see the state as soon as it has
    // been dispatched. The target is a list belonging to a different window, not to the one under
    // test.
    QApplication::sendEvent(other.viewport(), event.get());
    EXPECT_EQ(count(window, c::kJobs), jobs) << type;
    EXPECT_EQ(completing.count(), 1) << type;
  }
}

TEST_F(WindowTest, EveryControlOfTheLayoutIsPlacedByItsName) {
  for (const ControlDescription& d : WindowLayout()) {
    QWidget* control = window->findChild<QWidget*>(QString::fromStdString(d.name));
    ASSERT_NE(control, nullptr) << d.name;
    // Geometry is relative to the parent widget, which is the frame the layout's coordinates use.
    EXPECT_EQ(control->geometry(), QRect(d.left, d.top, d.width, d.height)) << d.name;
    const std::string parent = d.parent.empty() ? "" : d.parent;
    // A control with a named parent must sit directly inside a widget of that object name.
    if (!parent.empty()) {
      EXPECT_EQ(control->parentWidget()->objectName().toStdString(), parent) << d.name;
    } else {
      // Measured from the tab control's corner, like the layout.
      EXPECT_EQ(control->mapTo(window->tabControl(), QPoint(0, 0)), QPoint(d.left, d.top))
          << d.name;
    }
  }
  // Every control core names exists with a kind core can use.
  for (std::string_view name : {c::kServerFilePath, c::kClientFilePath, c::kIdStep, c::kItemId,
                                c::kModelName, c::kView, c::kSampleLine, c::kSamplePattern}) {
    EXPECT_NE(window->ControlAs<QLineEdit>(name), nullptr) << name;
  }
  EXPECT_NE(window->ControlAs<QPlainTextEdit>(c::kScript), nullptr);
  EXPECT_NE(window->ControlAs<QPlainTextEdit>(c::kDescription), nullptr);
  for (std::string_view name : {c::kMainType, c::kSubType, c::kLocation, c::kGender}) {
    EXPECT_NE(window->ControlAs<QComboBox>(name), nullptr) << name;
  }
  for (std::string_view name : {c::kJobs, c::kFlags, c::kTrade}) {
    EXPECT_NE(window->ControlAs<QListWidget>(name), nullptr) << name;
  }
}

// What a user sees of each control's kind: borders, alignment, captions, check states,
// lists that cannot be typed into, no default button, nothing hidden or disabled.
TEST_F(WindowTest, EveryControlHasTheLookOfItsKind) {
  using K = ControlKind;
  // For each layout entry, the widget's actual class is tried branch by branch, and the entry's
  // kind must agree with the branch it falls into. A widget that fits no branch is reported as a
  // failure.
  for (const ControlDescription& d : WindowLayout()) {
    QWidget* control = window->Control(d.name);
    ASSERT_NE(control, nullptr) << d.name;
    EXPECT_TRUE(control->isVisible()) << d.name;
    EXPECT_TRUE(control->isEnabled()) << d.name;
    const QString text = QString::fromStdString(d.text);
    // Labels, transparent labels and group boxes must not take Tab focus; every other kind must.
    const bool takesFocus =
        d.kind != K::kLabel && d.kind != K::kTransparentLabel && d.kind != K::kGroupBox;
    // Only the TabFocus bit is compared, so how a control answers clicks is not tested here.
    EXPECT_EQ(bool(control->focusPolicy() & Qt::TabFocus), takesFocus) << d.name;
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
      EXPECT_TRUE(d.kind == K::kEdit || d.kind == K::kBorderlessEdit) << d.name;
      EXPECT_EQ(box->hasFrame(), d.kind == K::kEdit) << d.name;
      // Only the horizontal part of the alignment is compared. A centred entry expects
      // AlignHCenter, and any other entry expects AlignLeft.
      EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask,
                d.centred ? Qt::AlignHCenter : Qt::AlignLeft)
          << d.name;
      EXPECT_EQ(box->text(), text) << d.name;
      EXPECT_FALSE(box->isReadOnly()) << d.name;
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
      EXPECT_EQ(d.kind, K::kMultiLineEdit) << d.name;
      // Both scroll bars are always shown, and Tab moves the focus on instead of typing a tab into
      // the box.
      EXPECT_EQ(multi->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << d.name;
      EXPECT_EQ(multi->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << d.name;
      EXPECT_TRUE(multi->tabChangesFocus()) << d.name;
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
      EXPECT_EQ(d.kind, K::kDropDown) << d.name;
      EXPECT_FALSE(list->isEditable()) << d.name;
      EXPECT_EQ(list->count(), static_cast<int>(d.items.size())) << d.name;
      // A drop-down with items starts on its first item; one with no items has index -1.
      EXPECT_EQ(list->currentIndex(), d.items.empty() ? -1 : 0) << d.name;
    } else if (auto* checkList = qobject_cast<QListWidget*>(control)) {
      EXPECT_EQ(d.kind, K::kCheckList) << d.name;
      EXPECT_EQ(checkList->currentRow(), -1) << d.name;  // no current item at start
      EXPECT_FALSE(checkList->isSortingEnabled()) << d.name;
      ASSERT_EQ(checkList->count(), static_cast<int>(d.items.size())) << d.name;
      for (int i = 0; i < checkList->count(); ++i) {
        // Each item must be checkable by the user. Whether it starts checked is tested against the
        // form table in ShowsTheDefaultsOfTheFormTable.
        EXPECT_TRUE(checkList->item(i)->flags() & Qt::ItemIsUserCheckable) << d.name << i;
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      EXPECT_EQ(d.kind, K::kCheckBox) << d.name;
      EXPECT_EQ(check->text(), text) << d.name;
      EXPECT_EQ(check->isChecked(), d.checked) << d.name;
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(d.kind, K::kButton) << d.name;
      EXPECT_EQ(button->text(), text) << d.name;
      EXPECT_FALSE(button->isDefault() || button->autoDefault()) << d.name;  // Enter clicks none
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_TRUE(d.kind == K::kLabel || d.kind == K::kTransparentLabel) << d.name;
      EXPECT_EQ(label->text(), text) << d.name;
      // A plain label is painted white; a transparent one lets the page show through.
      EXPECT_EQ(label->autoFillBackground(), d.kind == K::kLabel) << d.name;
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      EXPECT_EQ(d.kind, K::kGroupBox) << d.name;
      EXPECT_EQ(group->title(), text) << d.name;
    } else {
      ADD_FAILURE() << d.name << " is of no known kind";
    }
  }
}

// Tab visits every control that takes the focus once, and no label, group box or tab
// header; Shift+Tab walks the same round backwards.
TEST_F(WindowTest, TabAndShiftTabCycleThroughTheFocusTakingControls) {
  // This uses the same kind rule as the previous test, held as a set, so each focus-taking control
  // appears in it once by name.
  std::set<std::string> takesFocus;
  for (const ControlDescription& d : WindowLayout()) {
    if (d.kind != ControlKind::kLabel && d.kind != ControlKind::kTransparentLabel &&
        d.kind != ControlKind::kGroupBox) {
      takesFocus.insert(d.name);
    }
  }
  // The key is sent to whichever widget has focus, and the name of the widget focused afterwards
  // is returned. An empty string means nothing had focus, and it then fails the set comparison.
  const auto press = [](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    if (focus) QTest::keyClick(focus, key);
    focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
  };
  // The round starts on the item-id box, so after one Tab per focus-taking control it must come
  // back to that box.
  window->Control(c::kItemId)->setFocus(Qt::TabFocusReason);
  std::vector<std::string> forwards;
  for (size_t i = 0; i < takesFocus.size(); ++i) forwards.push_back(press(Qt::Key_Tab));
  // The round has as many entries as the set. If the set of names it holds equals the set, every
  // control was visited exactly once.
  EXPECT_EQ(std::set<std::string>(forwards.begin(), forwards.end()), takesFocus);
  EXPECT_EQ(forwards.back(), std::string(c::kItemId));  // round and back to the start

  std::vector<std::string> backwards;
  for (size_t i = 0; i < takesFocus.size(); ++i) backwards.push_back(press(Qt::Key_Backtab));
  // The expected backward order is the forward round read back from the last-but-one entry, then
  // the start. For example, with forwards A, B, C (C being the start), Shift+Tab from C should
  // give B, A, C.
  std::vector<std::string> expected(forwards.rbegin() + 1, forwards.rend());
  expected.push_back(forwards.back());
  EXPECT_EQ(backwards, expected);
}

// The window shows exactly what the form's table holds, control by control.
TEST_F(WindowTest, ShowsTheDefaultsOfTheFormTable) {
  // Completing start-up now fills the check lists without waiting for the first paint, so they can
  // be compared item by item.
  window->CompleteStart();
  for (const FormControl& control : FormControls()) {
    const std::string_view name = control.name;
    QWidget* widget = window->Control(name);
    switch (control.kind) {
      case FormControlKind::kEdit:
        // The widget's Unicode text is converted to the code page before comparing, because the
        // form table holds code-page text.
        EXPECT_EQ(ToCodePage(Find<QLineEdit>(name)->text()), control.text) << name;
        break;
      case FormControlKind::kMultiLineEdit:
        EXPECT_EQ(ToCodePageLines(Find<QPlainTextEdit>(name)->toPlainText()), control.text) << name;
        break;
      case FormControlKind::kCheckBox:
        EXPECT_EQ(Find<QCheckBox>(name)->isChecked(), control.checked) << name;
        break;
      case FormControlKind::kDropDown: {
        auto* list = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(list, nullptr) << name;
        std::vector<CodePageText> items;
        for (int i = 0; i < list->count(); ++i) items.push_back(ToCodePage(list->itemText(i)));
        EXPECT_EQ(items, control.items) << name;
        EXPECT_EQ(list->currentIndex(), control.items.empty() ? -1 : 0) << name;
        break;
      }
      case FormControlKind::kCheckList: {
        auto* list = qobject_cast<QListWidget*>(widget);
        ASSERT_NE(list, nullptr) << name;
        ASSERT_EQ(list->count(), static_cast<int>(control.items.size())) << name;
        for (int i = 0; i < list->count(); ++i) {
          EXPECT_EQ(ToCodePage(list->item(i)->text()), control.items[static_cast<size_t>(i)])
              << name << i;
          // At start, every check-list item is unchecked, whatever the table says.
          EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << name << i;
        }
        break;
      }
    }
  }
  // One item is also checked against a literal, so the test does not rest only on the window
  // agreeing with the table.
  EXPECT_EQ(ToCodePage(Find<QComboBox>(c::kMainType)->itemText(3)),
            Utf8ToCodePage("Shadowgear|影子装备"));
}

TEST_F(WindowTest, WithStartUpListsReadsAsTheDefaultFormValues) {
  // The main-type list is shown through the binder first, as at start-up, before the form is read.
  binder->ShowMainTypes();
  const FormValues read = Read();
  const FormValues expected = DefaultFormValues();
  EXPECT_EQ(read.itemId, expected.itemId);
  // The model name is compared as raw code-page bytes as well as against the default values.
  EXPECT_EQ(read.modelName, std::string("\xBB\xE7\xB0\xFA"));
  EXPECT_EQ(read.modelName, expected.modelName);
  EXPECT_EQ(read.mainType.index, expected.mainType.index);
  EXPECT_EQ(read.mainType.text, expected.mainType.text);
  EXPECT_EQ(read.subType.index, expected.subType.index);
  EXPECT_EQ(read.location.text, expected.location.text);
  // Gender and the three check boxes are pinned to literal values as well, not only to the
  // defaults.
  EXPECT_EQ(read.gender, 0);
  EXPECT_EQ(read.gender, expected.gender);
  EXPECT_TRUE(read.refineable);
  EXPECT_FALSE(read.autoIncrement);
  EXPECT_FALSE(read.alwaysOnTop);
  EXPECT_EQ(read.jobs, expected.jobs);
  EXPECT_EQ(read.flags, expected.flags);
  EXPECT_EQ(read.trade, expected.trade);
  EXPECT_EQ(read.script, expected.script);
  EXPECT_EQ(read.description, expected.description);
  EXPECT_EQ(read.idStep, expected.idStep);
  EXPECT_EQ(read.sampleLine, expected.sampleLine);
  EXPECT_EQ(read.samplePattern, expected.samplePattern);
  EXPECT_EQ(read.serverFilePath, expected.serverFilePath);
  EXPECT_EQ(read.weight, expected.weight);
}

// The entry builders address check-list items by position: the labels shown must be
// the catalogs' labels, in the catalogs' order.
TEST_F(WindowTest, CheckListsShowTheCatalogLabelsInOrder) {
  // The widgets' labels are read as UTF-8, and the catalog labels are converted from the code
  // page, so count and order must match exactly.
  const auto labels = [&](std::string_view name) {
    std::vector<std::string> shown;
    auto* list = Find<QListWidget>(name);
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
    return shown;
  };
  const auto catalog = [](const auto& entries) {
    std::vector<std::string> utf8;
    for (const auto& entry : entries) utf8.push_back(CodePageToUtf8(entry.listLabel));
    return utf8;
  };
  EXPECT_EQ(labels(c::kJobs), catalog(JobCatalog()));
  EXPECT_EQ(labels(c::kFlags), catalog(FlagCatalog()));
  EXPECT_EQ(labels(c::kTrade), catalog(TradeCatalog()));
  auto* gender = Find<QComboBox>(c::kGender);
  // The gender list must hold exactly three items, matching the gender catalog in order.
  ASSERT_EQ(gender->count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gender->itemText(i).toStdString(), CodePageToUtf8(GenderCatalog()[i]));
  }
}

}  // namespace
}  // namespace itemsmith
