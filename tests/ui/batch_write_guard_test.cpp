// The batch page writes each preview once and only what it shows: repeated presses, a
// form changed after the preview, the question before a write of several items, the
// written rows, and the lines kept across a restart.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <string>

#include "batch_page_fixture.h"
#include "model/control_names.h"
#include "platform/code_page.h"
#include "support/test_files.h"
#include "ui/form_binder.h"
#include "ui/notice_bubble.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace b = batch_controls;
namespace c = controls;

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class BatchWriteGuardTest : public BatchPageTest {
 protected:
  void SetLines(const char* utf8) {
    Find<QPlainTextEdit>(b::kLines)->setPlainText(QString::fromUtf8(utf8));
    FinishPreview();
  }
  QAbstractItemModel* Rows() { return Find<QTableView>(b::kPreview)->model(); }
  QString Cell(int row, int column) { return Rows()->index(row, column).data().toString(); }
  QPushButton* WriteButton() { return Find<QPushButton>(b::kWriteButton); }
  void AutoIncrement() { tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true); }
};

// Two presses in one turn of the event loop (a double-click, or a press the button
// takes twice) write the batch once, whether it is asked about first or not.
TEST_F(BatchWriteGuardTest, TwoPressesInOneTurnWriteOnce) {
  AutoIncrement();
  const struct {
    const char* lines;
    int items;
    bool asked;
    bool emitted;  // the button's signal twice, past its enabled state
  } cases[] = {{"One--1--x\n", 1, false, false},
               {"Two--1--x\n", 1, false, true},
               {"Three--1--x\nFour--2--y\nFive--3--z\n", 3, true, false},
               {"Six--1--x\nSeven--2--y\n", 2, true, true}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.lines);
    const std::string before = ReadFile(serverFile());
    SetLines(one.lines);
    ASSERT_TRUE(WriteButton()->isEnabled());
    if (one.emitted) {
      Q_EMIT WriteButton()->clicked();
      Q_EMIT WriteButton()->clicked();
    } else {
      // As the mouse gives it: a click, then a second press as a double-click.
      QTest::mouseClick(WriteButton(), Qt::LeftButton);
      QTest::mouseDClick(WriteButton(), Qt::LeftButton);
      QTest::mouseRelease(WriteButton(), Qt::LeftButton);
    }
    if (one.asked) {
      ASSERT_NE(WaitForQuestion(), nullptr);
      EXPECT_EQ(tool->window().findChildren<QMessageBox*>().size(), 1);
      Answer(b::kConfirmWrite);
    }
    FinishWrite();
    const std::string added = ReadFile(serverFile()).substr(before.size());
    EXPECT_EQ(Count(added, "  - Id: "), static_cast<size_t>(one.items)) << added;
    // The rows written show so, and the button stays off after the files changed.
    FinishPreview();
    EXPECT_EQ(Cell(0, 5), "已写入");
    EXPECT_FALSE(WriteButton()->isEnabled());
    Q_EMIT WriteButton()->clicked();
    QApplication::processEvents();
    EXPECT_EQ(Count(ReadFile(serverFile()).substr(before.size()), "  - Id: "),
              static_cast<size_t>(one.items));
  }
  const QStringList notices = tool->window().noticeBubble()->lines();
  EXPECT_TRUE(notices.contains("批量写入完成：3 条，道具ID 2000004 至 2000006"))
      << notices.join('|').toStdString();
  EXPECT_TRUE(notices.contains("批量写入完成：1 条，道具ID 2000002"))
      << notices.join('|').toStdString();
}

// A field of the first page changed after the preview: the preview follows it before
// any write, and a write after a change the preview missed writes nothing.
TEST_F(BatchWriteGuardTest, ChangedFormRefreshesThePreviewBeforeAnyWrite) {
  SetLines("a--1--x\nb--2--y\n");
  EXPECT_NE(Cell(1, 5), "正常");  // without "ID自增+" both lines share an identifier
  AutoIncrement();
  EXPECT_FALSE(WriteButton()->isEnabled());  // a preview is due
  FinishPreview();
  EXPECT_EQ(Cell(0, 1), "2000002");
  EXPECT_EQ(Cell(1, 5), "正常");
  SetField(tool->binder(), &FormValues::itemId, "3000000");
  FinishPreview();
  EXPECT_EQ(Cell(1, 1), "3000002");

  // A change that reaches no signal: the write previews again instead, and says so.
  auto* id = tool->window().ControlAs<QLineEdit>(c::kItemId);
  {
    const QSignalBlocker quiet(id);
    id->setText("4000000");
  }
  ASSERT_TRUE(WriteButton()->isEnabled());
  ClickWrite();
  EXPECT_EQ(OpenQuestion(), nullptr);
  FinishPreview();
  EXPECT_NE(Summary().find("已重新预览，未写入任何内容"), std::string::npos) << Summary();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->window().noticeBubble()->isVisible(); }));
  EXPECT_TRUE(tool->window().noticeBubble()->lines().contains(
      QString::fromUtf8("预览不是第一页和批量行现在的内容：已重新预览，未写入任何内容。"
                        "请核对新的预览后再按“批量写入”")));
  EXPECT_EQ(Cell(0, 1), "4000001");
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
}

// Rows the preview refused are not written when the files change so that they pass:
// the write's own check pass must make the rows offered for writing.
TEST_F(BatchWriteGuardTest, RowsThePreviewRefusedAreNotWrittenWhenTheFilesChange) {
  AutoIncrement();
  fs::remove(clientFile());
  SetLines("a--1--x\n");
  EXPECT_NE(Summary().find("客户端文件"), std::string::npos) << Summary();
  WriteFile(clientFile().string(), "");
  ClickWrite();
  FinishWrite();
  EXPECT_NE(Summary().find("预览已过期"), std::string::npos) << Summary();
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  FinishPreview();
  EXPECT_EQ(Cell(0, 5), "正常");
}

// The question names the count, the identifiers and both files; cancelled, nothing is
// written and the page may be asked again.
TEST_F(BatchWriteGuardTest, TheQuestionNamesWhatIsWrittenAndCancelWritesNothing) {
  AutoIncrement();
  SetLines("a--1--x\nb--2--y\nc--3--z\n");
  ClickWrite();
  QMessageBox* question = WaitForQuestion();
  ASSERT_NE(question, nullptr);
  const QString text = question->text();
  EXPECT_TRUE(text.contains("将写入 3 个道具，道具ID 2000002 至 2000004")) << text.toStdString();
  const FormValues form = tool->binder().Read();
  EXPECT_TRUE(text.contains(QString::fromStdString(form.clientFilePath)));
  EXPECT_TRUE(text.contains(QString::fromStdString(form.serverFilePath)));
  EXPECT_FALSE(WriteButton()->isEnabled());
  Answer(b::kConfirmCancel);
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  EXPECT_NE(Summary().find("已取消"), std::string::npos) << Summary();
  EXPECT_EQ(tool->binder().Read().itemId, "2000001");  // the first page as before
  ASSERT_TRUE(WriteButton()->isEnabled());
  ClickWrite();
  Answer(b::kConfirmWrite);
  FinishWrite();
  EXPECT_EQ(Count(ReadFile(serverFile()), "  - Id: "), 3u);
}

// The lines typed come back at the next start, byte for byte, whatever they hold.
TEST_F(BatchWriteGuardTest, LinesComeBackAfterARestart) {
  const QString typed = QString::fromUtf8("a--1--x  \n\n한글--2--y\n\tlast");
  Find<QPlainTextEdit>(b::kLines)->setPlainText(typed);
  const fs::path kept = fs::path(stateFolder()) / "batch-lines.txt";
  // Saved a moment after the edit, without a close.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(kept); }, kPatience));
  EXPECT_EQ(ReadFile(kept), typed.toStdString());

  // An edit just before the window closes is kept too.
  const QString edited = typed + QString::fromUtf8("\nmore--3--z");
  Find<QPlainTextEdit>(b::kLines)->setPlainText(edited);
  QTest::keyClick(&tool->window(), Qt::Key_Escape);
  writesDone.reset();
  tool.reset();
  EXPECT_EQ(ReadFile(kept), edited.toStdString());
  StartTool();
  EXPECT_EQ(Find<QPlainTextEdit>(b::kLines)->toPlainText(), edited);
}

// A kept file that cannot be read or written gives a notice; the page works on.
TEST_F(BatchWriteGuardTest, LinesThatCannotBeKeptGiveANotice) {
  writesDone.reset();
  tool.reset();
  fs::create_directories(fs::path(stateFolder()) / "batch-lines.txt");  // a folder in its place
  StartTool();
  EXPECT_TRUE(Find<QPlainTextEdit>(b::kLines)->toPlainText().isEmpty());
  Find<QPlainTextEdit>(b::kLines)->setPlainText("a--1--x");
  FinishPreview();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tool->window().noticeBubble()->lines().join('|').contains("批量行无法保存"); },
      kPatience));
  const QString notices = tool->window().noticeBubble()->lines().join('|');
  EXPECT_TRUE(notices.contains("上次的批量行无法载入")) << notices.toStdString();
  EXPECT_EQ(Cell(0, 1), "2000001");
}

}  // namespace
}  // namespace itemsmith
