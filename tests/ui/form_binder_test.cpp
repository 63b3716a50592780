// The binder between the window's controls and the form's values: code-page texts, the
// lists that follow the main type, check lists, the window's own operations, the async
// tasks that carry work off the GUI thread and back, and the notices.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "model/catalogs.h"
#include "model/control_names.h"
#include "platform/code_page.h"
#include "ui/notice_bubble.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;
using V = FormValues;
using namespace std::chrono_literals;

TEST_F(WindowTest, TextsCrossBetweenCodePageAndUnicode) {
  // The model default is four bytes, shown as two characters.
  EXPECT_EQ(Read().modelName, "\xBB\xE7\xB0\xFA");
  EXPECT_EQ(Find<QLineEdit>(c::kModelName)->text(), "荤苞");

  const CodePageText name = Utf8ToCodePage("[时装]小白兔");
  Set(&V::itemName, name);
  EXPECT_EQ(Find<QLineEdit>(c::kItemName)->text(), "[时装]小白兔");
  EXPECT_EQ(Read().itemName, name);

  // Bytes that are no character of the code page come back unchanged.
  const CodePageText odd(
      std::string("a\x81\xFF"
                  "b\x80\xA1",
                  6));
  Set(&V::view, odd);
  EXPECT_EQ(Read().view, odd);

  // No length limit.
  const CodePageText longText(100000, 'x');
  Set(&V::sampleLine, longText);
  EXPECT_EQ(Read().sampleLine, longText);
}

TEST_F(WindowTest, PathBoxesCarryTheFileSystemsBytes) {
  // Hangul and emoji, which the code page lacks: the UTF-8 bytes, not "?".
  const std::string client = "/srv/\uD55C\uAE00/\U0001F3A9.lub";
  const std::string server = "/srv/\uD55C\uAE00/\uD55C.yml";
  Find<QLineEdit>(c::kClientFilePath)->setText(QString::fromUtf8(client));
  Find<QLineEdit>(c::kServerFilePath)->setText(QString::fromUtf8(server));
  EXPECT_EQ(Read().clientFilePath, client);
  const Result<FormValues> writable = ToWritableFormValues(binder->Snapshot());
  ASSERT_TRUE(writable.ok());  // a path is no text for the item files
  EXPECT_EQ(writable.value.serverFilePath, server);
  // And back into the box, as a load shows it.
  Set(&V::clientFilePath, "/srv/\uC5EC\uAE30.lub");
  EXPECT_EQ(Find<QLineEdit>(c::kClientFilePath)->text(),
            QString::fromUtf8("/srv/\uC5EC\uAE30.lub"));
}

TEST_F(WindowTest, MultiLineBoxesUseCrLf) {
  auto* script = Find<QPlainTextEdit>(c::kScript);
  EXPECT_EQ(Read().script,
            "    Script: |\r\n      bonus bMaxHP,1000;\r\n      bonus bMaxSP,1000;\r\n");
  Set(&V::script, Utf8ToCodePage("一\r\n  二\r\n\r\n"));
  EXPECT_EQ(script->toPlainText(), "一\n  二\n\n");
  EXPECT_EQ(Read().script, Utf8ToCodePage("一\r\n  二\r\n\r\n"));
  Set(&V::script, "a\nb\rc");
  EXPECT_EQ(Read().script, "a\r\nb\r\nc");
  Set(&V::script, "");
  EXPECT_EQ(Read().script, "");
}

TEST_F(WindowTest, MainTypeListsFollowTheSelection) {
  binder->ShowMainTypes();
  EXPECT_EQ(Read().mainType.text, MainTypeCatalog()[0]);
  EXPECT_EQ(Find<QComboBox>(c::kSubType)->count(), 0);
  EXPECT_EQ(Read().subType.index, -1);
  EXPECT_EQ(Read().location.text, LocationCatalogFor(0)[0]);

  Find<QComboBox>(c::kMainType)->setCurrentIndex(1);  // Weapon
  binder->ShowListsForMainType();
  const FormValues values = Read();
  FormValues expected = DefaultFormValues();
  SelectMainType(expected, 1);
  EXPECT_EQ(values.mainType.text, expected.mainType.text);
  EXPECT_EQ(values.subType.index, 0);
  EXPECT_EQ(values.subType.text, expected.subType.text);
  EXPECT_EQ(values.location.text, expected.location.text);
  EXPECT_EQ(Find<QComboBox>(c::kSubType)->count(), static_cast<int>(SubtypeCatalogFor(1).size()));
}

TEST_F(WindowTest, CheckListItemsAreCheckedAndNeverUnchecked) {
  EXPECT_EQ(Read().jobs.size(), 24u);
  FieldUpdates updates;
  for (int position : {1, 3, 24, -1}) updates.checkedItems.emplace_back(&V::jobs, position);
  binder->Show(updates);  // outside the list: nothing
  std::vector<bool> expected(24, false);
  expected[1] = expected[3] = true;
  EXPECT_EQ(Read().jobs, expected);
  EXPECT_EQ(Find<QListWidget>(c::kJobs)->item(1)->checkState(), Qt::Checked);
  binder->Show(FieldUpdates{});
  EXPECT_EQ(Read().jobs, expected);
}

TEST_F(WindowTest, ReadsTheWholeFormOnceAndCountsIt) {
  const int before = binder->reads();
  const FormValues values = Read();
  EXPECT_EQ(binder->reads(), before + 1);
  EXPECT_EQ(binder->callsOffGuiThread(), 0);
  // Before the window's start-up work the check lists read as their unchecked items.
  EXPECT_EQ(values.flags.size(), FlagCatalog().size());
  EXPECT_EQ(values.trade.size(), TradeCatalog().size());
}

TEST_F(WindowTest, AlwaysOnTopKeepsTheWindowShownInPlace) {
  const QPoint place = window->pos();
  QWindow* native = window->windowHandle();
  window->SetAlwaysOnTop(true);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowHandle(), native);
  EXPECT_TRUE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  window->SetAlwaysOnTop(false);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->pos(), place);
}

TEST_F(WindowTest, WorkRunsOffTheGuiThreadAndItsAnswerOnIt) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id workedOn;
  std::thread::id answeredOn;
  int answer = 0;
  ASSERT_TRUE(tasks->RunThenPost(
      [&](std::stop_token) {
        workedOn = std::this_thread::get_id();
        return 42;
      },
      [&](int value) {
        answeredOn = std::this_thread::get_id();
        answer = value;
      }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer == 42; }, 5000));
  EXPECT_NE(workedOn, gui);
  EXPECT_EQ(answeredOn, gui);
}

TEST_F(WindowTest, StoppingAsksWorkToStopAndDropsItsAnswer) {
  std::atomic<bool> started = false;
  bool answered = false;
  std::stop_source stop;
  ASSERT_TRUE(tasks->RunThenPost(
      [&](std::stop_token token) {
        started = true;
        while (!token.stop_requested()) std::this_thread::sleep_for(1ms);
        return true;
      },
      [&](bool) { answered = true; }, &stop));
  while (!started) std::this_thread::yield();
  tasks->StopAll();  // returns once the work has seen the stop
  QApplication::processEvents();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(stop.stop_requested());
  EXPECT_FALSE(tasks->RunThenPost([](std::stop_token) { return 0; }, [](int) {}));
}

TEST_F(WindowTest, NoticesShowOverNoControlWithoutWaiting) {
  const std::string text = "无法写入 /x/item_db.yml: 没有那个文件或目录";
  // Posting from a worker returns while the GUI thread serves nothing.
  auto worker = std::async(std::launch::async, [&] { notices->PostNotice(text); });
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
  QApplication::processEvents();
  NoticeBubble* bubble = window->noticeBubble();
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->lines(), QStringList{"无法写入 /x/item_db.yml: 没有那个文件或目录"});
  EXPECT_FALSE(bubble->hasFocus());
  EXPECT_TRUE(window->isActiveWindow());
  for (const QRect& control : window->ControlRects()) {
    EXPECT_FALSE(bubble->geometry().intersects(control)) << control.x() << "," << control.y();
  }

  window->close();
  notices->PostNotice(text);  // still printed, no bubble and no crash
  QApplication::processEvents();
  EXPECT_FALSE(bubble->isVisible());
}

}  // namespace
}  // namespace itemsmith
