// Control access over the window: code-page texts, list and check-list operations, the
// window operations, and calls from worker threads before, during and after closing.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "model/control_names.h"
#include "platform/code_page.h"
#include "ui/notice_bubble.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace c = controls;
using namespace std::chrono_literals;

// Runs `work` on a worker thread while the GUI thread keeps serving events.
template <typename Work>
auto OnWorker(Work work) {
  // std::launch::async forces a separate thread, and the GUI thread then polls every millisecond
  // and serves events, so any call the worker hands over to the GUI thread can complete instead of
  // waiting forever.
  auto result = std::async(std::launch::async, work);
  while (result.wait_for(1ms) != std::future_status::ready) QApplication::processEvents();
  // The loop above only ends once the future is ready, so get() returns at once with the worker's
  // result or rethrows what it threw.
  return result.get();
}

TEST_F(WindowTest, TextsCrossBetweenCodePageAndUnicode) {
  // The model default is four bytes, shown as two characters.
  EXPECT_EQ(access->GetText(c::kModelName), "\xBB\xE7\xB0\xFA");
  EXPECT_EQ(Find<QLineEdit>(c::kModelName)->text(), "荤苞");

  // Access methods speak code-page bytes, so the UTF-8 literal is converted first, and the line
  // edit must show the Unicode text again.
  const std::string name = Utf8ToCodePage("[时装]小白兔");
  access->SetText(c::kItemName, name);
  EXPECT_EQ(Find<QLineEdit>(c::kItemName)->text(), "[时装]小白兔");
  EXPECT_EQ(access->GetText(c::kItemName), name);

  // Bytes that are no character of the code page come back unchanged.
  const std::string odd(
      "a\x81\xFF"
      "b\x80\xA1",
      6);
  access->SetText(c::kView, odd);
  EXPECT_EQ(access->GetText(c::kView), odd);

  // No length limit.
  const std::string longText(100000, 'x');
  // 100000 characters is above QLineEdit's default maximum length of 32767, and setText truncates
  // to that limit, so this round trip holds only if the sample line's limit was raised.
  access->SetText(c::kSampleLine, longText);
  EXPECT_EQ(access->GetText(c::kSampleLine), longText);
}

TEST_F(WindowTest, MultiLineBoxesUseCrLf) {
  auto* script = Find<QPlainTextEdit>(c::kScript);
  // Reading turns the box's internal "\n" line ends into "\r\n", so each of the three default
  // script lines ends in CRLF.
  EXPECT_EQ(access->GetText(c::kScript),
            "    Script: |\r\n      bonus bMaxHP,1000;\r\n      bonus bMaxSP,1000;\r\n");
  access->SetText(c::kScript, Utf8ToCodePage("一\r\n  二\r\n\r\n"));
  EXPECT_EQ(script->toPlainText(), "一\n  二\n\n");
  EXPECT_EQ(access->GetText(c::kScript), Utf8ToCodePage("一\r\n  二\r\n\r\n"));
  // A lone "\n" and a lone "\r" both read back as "\r\n", and no break is added at the end because
  // the input had none.
  access->SetText(c::kScript, "a\nb\rc");
  EXPECT_EQ(access->GetText(c::kScript), "a\r\nb\r\nc");
  access->SetText(c::kScript, "");
  EXPECT_EQ(access->GetText(c::kScript), "");
}

TEST_F(WindowTest, DropDownListOperations) {
  access->ListClear(c::kSubType);
  // ListAddItem answers the new item's index, so after clearing the three items get 0, 1 and 2; an
  // empty string is still an item.
  EXPECT_EQ(access->ListAddItem(c::kSubType, "a"), 0);
  EXPECT_EQ(access->ListAddItem(c::kSubType, Utf8ToCodePage("乙")), 1);
  EXPECT_EQ(access->ListAddItem(c::kSubType, ""), 2);
  EXPECT_EQ(access->ListCount(c::kSubType), 3);
  EXPECT_EQ(access->ListGetSelection(c::kSubType), -1);  // adding selects nothing
  EXPECT_EQ(access->ListItemText(c::kSubType, 1), Utf8ToCodePage("乙"));
  // Index 3 is past the last of three items and -1 is before the first, and both read as empty,
  // like the real empty item at index 2.
  EXPECT_EQ(access->ListItemText(c::kSubType, 3), "");
  EXPECT_EQ(access->ListItemText(c::kSubType, -1), "");

  struct Case {
    int requested;
    int selected;
  };
  // An in-range index is taken as is, 9 is clamped to the last index 2, and any negative index
  // clears the selection to -1.
  for (const Case k : {Case{1, 1}, Case{9, 2}, Case{-1, -1}, Case{-5, -1}, Case{0, 0}}) {
    access->ListSetSelection(c::kSubType, k.requested);
    EXPECT_EQ(access->ListGetSelection(c::kSubType), k.selected) << k.requested;
  }

  // Replacing the items selects the first new one, so two items give selection 0, and an empty
  // replacement gives -1.
  access->ListReplaceItems(c::kSubType, {"x", "y"});
  EXPECT_EQ(access->ListCount(c::kSubType), 2);
  EXPECT_EQ(access->ListGetSelection(c::kSubType), 0);
  access->ListReplaceItems(c::kSubType, {});
  EXPECT_EQ(access->ListCount(c::kSubType), 0);
  EXPECT_EQ(access->ListGetSelection(c::kSubType), -1);
  access->ListSetSelection(c::kSubType, 3);  // empty list: nothing to select
  EXPECT_EQ(access->ListGetSelection(c::kSubType), -1);
}

TEST_F(WindowTest, CheckListOperations) {
  // The job check list has 24 items, so valid positions are 0 to 23.
  EXPECT_EQ(access->CheckListCount(c::kJobs), 24);
  access->CheckListSetChecked(c::kJobs, 1, true);
  access->CheckListSetChecked(c::kJobs, 3, true);
  // Checking 3 and then unchecking it leaves only position 1 checked, which the loop below
  // confirms over all 24 positions.
  access->CheckListSetChecked(c::kJobs, 3, false);
  access->CheckListSetChecked(c::kJobs, 24, true);  // outside: nothing
  access->CheckListSetChecked(c::kJobs, -1, true);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(access->CheckListIsChecked(c::kJobs, i), i == 1) << i;
  EXPECT_FALSE(access->CheckListIsChecked(c::kJobs, 24));
  // The checked state must reach the list widget itself, not only what the accessor reports.
  EXPECT_EQ(Find<QListWidget>(c::kJobs)->item(1)->checkState(), Qt::Checked);
}

TEST_F(WindowTest, WrongKindOrUnknownControlAnswersEmpty) {
  // The main type is a drop-down, not a text box, so GetText answers empty rather than the text of
  // its current item.
  EXPECT_EQ(access->GetText(c::kMainType), "");
#ifdef NDEBUG  // debug builds stop at a misspelt name instead
  EXPECT_EQ(access->GetText("no such control"), "");
#endif
  EXPECT_FALSE(access->GetChecked(c::kItemId));
  EXPECT_EQ(access->ListCount(c::kItemId), 0);
  // Operations that answer an index give -1 on the wrong kind of control, the same value as
  // "nothing selected", and counts give 0.
  EXPECT_EQ(access->ListGetSelection(c::kJobs), -1);
  EXPECT_EQ(access->ListAddItem(c::kItemId, "x"), -1);
  EXPECT_EQ(access->CheckListCount(c::kMainType), 0);
  access->SetText(c::kMainType, "x");  // no effect, no crash
  // A drop-down operation aimed at a check list leaves all 24 jobs in place.
  access->ListReplaceItems(c::kJobs, {"x"});
  EXPECT_EQ(access->CheckListCount(c::kJobs), 24);
}

TEST_F(WindowTest, AlwaysOnTopKeepsTheWindowShownInPlace) {
  const QPoint place = window->pos();
  // A plain setWindowFlags call on a shown top-level widget hides it, so the checks below require
  // the same native window, still visible, at the same place.
  QWindow* native = window->windowHandle();
  access->SetAlwaysOnTop(true);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowHandle(), native);
  EXPECT_TRUE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  access->SetAlwaysOnTop(false);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->pos(), place);
}

TEST_F(WindowTest, WorkerOperationsRunOnTheGuiThread) {
  const std::string name = Utf8ToCodePage("工人");
  // Every call in the lambda runs on a worker thread, and OnWorker keeps serving events, so each
  // handed-over call completes and each read sees the write before it.
  const auto read = OnWorker([&] {
    access->SetText(c::kItemName, name);
    access->ListReplaceItems(c::kLocation, {"a|1", "b|2"});
    access->ListSetSelection(c::kLocation, 1);
    access->CheckListSetChecked(c::kTrade, 2, true);
    return access->GetText(c::kItemName) + "/" + access->ListItemText(c::kLocation, 1) + "/" +
           std::to_string(access->ListGetSelection(c::kLocation)) + "/" +
           (access->CheckListIsChecked(c::kTrade, 2) ? "on" : "off");
  });
  // The item name as code-page bytes, the second location item, selection 1, and trade item 2
  // checked.
  EXPECT_EQ(read, name + "/b|2/1/on");
  EXPECT_EQ(Find<QLineEdit>(c::kItemName)->text(), "工人");
}

TEST_F(WindowTest, ClosingReleasesAWorkerWaitingForTheGuiThread) {
  std::atomic<bool> started = false;
  // The GUI thread serves no events, so the worker's call waits until closing begins.
  auto worker = std::async(std::launch::async, [&] {
    // started is set before the first access call, so the main thread knows the worker is about to
    // wait inside SetText.
    started = true;
    access->SetText(c::kItemName, "late");
    return access->GetText(c::kItemId);
  });
  while (!started) std::this_thread::yield();
  // The sleep gives the worker time to reach its handed-over call, and a zero-length wait that
  // times out shows it is still blocked.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(worker.wait_for(0ms), std::future_status::timeout);

  window->close();  // closing begins on the GUI thread
  // Closing must release the blocked SetText within 5 seconds, and the GetText after it then
  // answers empty.
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(worker.get(), "");
  EXPECT_FALSE(access->IsOpen());

  // The handed-over write finds the window closing and leaves the box alone.
  QApplication::processEvents();
  // The box keeps the text it held before the worker's "late" write.
  EXPECT_EQ(Find<QLineEdit>(c::kItemName)->text(), "测试道具");
  EXPECT_EQ(access->GetText(c::kItemName), "");  // the GUI thread itself is answered empty too
}

TEST_F(WindowTest, AfterTheWindowIsGoneEveryOperationAnswersEmptyAtOnce) {
  // The window is destroyed before any call, and the main thread below only waits on the future
  // and serves no events, so each answer must come without the GUI thread.
  window.reset();
  auto answers = std::async(std::launch::async, [&] {
    return access->GetText(c::kItemId) + std::to_string(access->ListGetSelection(c::kMainType)) +
           std::to_string(access->CheckListCount(c::kJobs)) +
           (access->GetChecked(c::kRefineable) ? "t" : "f") + (access->IsOpen() ? "o" : "c");
  });
  ASSERT_EQ(answers.wait_for(5s), std::future_status::ready);
  // The empty identifier, -1 for the selection, 0 for the count, "f" for unchecked and "c" for not
  // open, joined together.
  EXPECT_EQ(answers.get(), "-10fc");
  access->SetText(c::kItemId, "1");  // the GUI thread too: nothing to touch
}

TEST_F(WindowTest, WorkersKeepCallingWhileTheWindowCloses) {
  std::atomic<bool> stop = false;
  std::vector<std::future<int>> workers;
  // Four workers keep writing, replacing list items and reading until stop is set, and each call
  // may be handed to the GUI thread.
  for (int i = 0; i < 4; ++i) {
    workers.push_back(std::async(std::launch::async, [&] {
      int calls = 0;
      while (!stop) {
        access->SetText(c::kWeight, std::to_string(calls));
        access->ListReplaceItems(c::kSubType, {"a", "b"});
        access->GetText(c::kScript);
        ++calls;
      }
      return calls;
    }));
  }
  // Fifty rounds of serving events let the workers' calls go through for a while, so each worker
  // makes at least one call before closing.
  for (int i = 0; i < 50; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(1ms);
  }
  // The window closes before stop is set, so the workers keep calling into a closing window, and
  // their calls must still return.
  window->close();
  stop = true;
  for (auto& worker : workers) {
    ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
    EXPECT_GT(worker.get(), 0);
  }
  QApplication::processEvents();
  window.reset();  // no handed-over operation may outlive the widgets
  QApplication::processEvents();
}

TEST_F(WindowTest, NoticesShowNearTheInsertButtonWithoutWaiting) {
  const std::string text = Utf8ToCodePage("无法写入 /x/item_db.yml: 没有那个文件或目录");
  // Posting from a worker returns while the GUI thread serves nothing.
  auto worker = std::async(std::launch::async, [&] { access->PostNotice(text); });
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
  QApplication::processEvents();
  NoticeBubble* bubble = window->noticeBubble();
  EXPECT_TRUE(bubble->isVisible());
  // The bubble shows the posted code-page text as one Unicode line.
  EXPECT_EQ(bubble->lines(), QStringList{"无法写入 /x/item_db.yml: 没有那个文件或目录"});
  // The bubble takes no focus and the window stays active, so typing in the form goes on.
  EXPECT_FALSE(bubble->hasFocus());
  EXPECT_TRUE(window->isActiveWindow());
  const QWidget* insert = window->Control(c::kInsertButton);
  // The bubble's top-left corner must lie within 10 pixels, by Manhattan distance, of the insert
  // button's bottom-left corner, that is, just below it.
  EXPECT_LT((bubble->mapToGlobal(QPoint(0, 0)) - insert->mapToGlobal(QPoint(0, insert->height())))
                .manhattanLength(),
            10);

  window->close();
  access->PostNotice(text);  // still printed, no bubble and no crash
  QApplication::processEvents();
  // Closing hides the bubble that was shown before.
  EXPECT_FALSE(bubble->isVisible());
}

}  // namespace
}  // namespace itemsmith
