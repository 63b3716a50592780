// The batch page in the running tool: lines pasted, the preview, the write and its
// undo, a refused batch, and closing during a long batch.

#include "ui/batch_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>

#include "batch/batch_write.h"
#include "batch_page_fixture.h"
#include "extract/regex_object.h"
#include "model/control_names.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/test_files.h"
#include "ui/form_binder.h"
#include "ui/main_window.h"
#include "ui/notice_bubble.h"
#include "ui/tab_control.h"
#include "ui/tool.h"
#include "ui/window_notices.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace b = batch_controls;
namespace c = controls;

constexpr const char* kThreeLines =
    "White_Rabbit--1656--[时装]小白兔\nBlack_Cat--1657--[时装]小黑猫\n\nRed_Fox--1658--[时装]"
    "红狐狸\n";

TEST_F(BatchPageTest, PastedLinesPreviewThenWriteBothFiles) {
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true);
  auto* lines = Find<QPlainTextEdit>(b::kLines);
  QApplication::clipboard()->setText(QString::fromUtf8(kThreeLines));
  lines->setFocus();
  QTest::keyClick(lines, Qt::Key_V, Qt::ControlModifier);
  FinishPreview();

  auto* table = Find<QTableView>(b::kPreview);
  QAbstractItemModel* rows = table->model();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->index(2, 0).data().toInt(), 4);  // line numbers count the blank line
  EXPECT_EQ(rows->index(0, 1).data().toString(), "2000002");
  EXPECT_EQ(rows->index(2, 2).data().toString(), "Red_Fox");
  EXPECT_EQ(rows->index(1, 4).data().toString(), "[时装]小黑猫");
  EXPECT_EQ(rows->index(1, 5).data().toString(), "正常");
  table->selectRow(1);
  EXPECT_TRUE(Find<QPlainTextEdit>(b::kServerText)->toPlainText().contains("Id: 2000003"));
  EXPECT_TRUE(Find<QPlainTextEdit>(b::kClientText)->toPlainText().contains("[2000003] = {"));

  // What the core batch writes for the same form and lines, into a copy of the files.
  const FormValues form = tool->binder().Read();
  TempFolder expected;
  FormValues copy = form;
  copy.clientFilePath = expected.path + "/c";
  copy.serverFilePath = expected.path + "/s";
  WriteFile(copy.clientFilePath, "");
  WriteFile(copy.serverFilePath, "");
  ASSERT_TRUE(WriteBatch(PlanBatch(copy, Utf8ToCodePage(kThreeLines), {})).ok());

  ClickWrite();
  Answer(b::kConfirmWrite);  // three items: asked first
  FinishWrite();
  EXPECT_EQ(ReadFile(clientFile()), ReadFile(copy.clientFilePath));
  EXPECT_EQ(ReadFile(serverFile()), ReadFile(copy.serverFilePath));
  EXPECT_NE(Summary().find("已写入 3 条"), std::string::npos) << Summary();
  EXPECT_NE(Summary().find("2000002 至 2000004"), std::string::npos) << Summary();
  // The first page as after three rounds.
  EXPECT_EQ(tool->binder().Read().itemId, "2000004");
  EXPECT_EQ(tool->binder().Read().modelName, "Red_Fox");
  EXPECT_EQ(CodePageToUtf8(tool->binder().Read().itemName), "[时装]红狐狸");

  // Undo takes both files back, once.
  QTest::mouseClick(Find<QPushButton>(b::kUndoButton), Qt::LeftButton);
  FinishWrite();
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  QTest::mouseClick(Find<QPushButton>(b::kUndoButton), Qt::LeftButton);
  FinishWrite();
  EXPECT_NE(Summary().find("未撤销"), std::string::npos) << Summary();
}

TEST_F(BatchPageTest, RefusedBatchWritesNothingAndKeepsTheFirstPage) {
  // Auto-increment is off: three lines would share one identifier.
  Find<QPlainTextEdit>(b::kLines)->setPlainText(QString::fromUtf8(kThreeLines));
  FinishPreview();
  EXPECT_NE(Summary().find("“ID自增+”未勾选"), std::string::npos) << Summary();
  QTest::mouseClick(Find<QPushButton>(b::kWriteButton), Qt::LeftButton);
  FinishWrite();
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  EXPECT_NE(Summary().find("未写入任何内容"), std::string::npos) << Summary();
  // The refusal ends in a notice too, with its first reason.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->window().noticeBubble()->isVisible(); }));
  EXPECT_TRUE(tool->window().noticeBubble()->lines().front().startsWith(
      QString::fromUtf8("批量写入未完成：3 行会得到同一个道具ID")))
      << tool->window().noticeBubble()->lines().front().toStdString();
  EXPECT_EQ(tool->binder().Read().itemId, "2000001");
  EXPECT_EQ(CodePageToUtf8(tool->binder().Read().modelName),
            CodePageToUtf8(DefaultFormValues().modelName));

  // A line the pattern does not match is named in its row and in the summary.
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true);
  Find<QPlainTextEdit>(b::kLines)->setPlainText("a--1--x\nbroken\n");
  FinishPreview();
  EXPECT_EQ(Find<QTableView>(b::kPreview)->model()->index(1, 5).data().toString(),
            "与正则表达式不匹配");
  EXPECT_NE(Summary().find("第 2 行"), std::string::npos) << Summary();

  // A pattern the regular expression refuses is told once, with no rows.
  SetField(tool->binder(), &FormValues::samplePattern, "^(.*?--");
  Find<QPlainTextEdit>(b::kLines)->setPlainText("a--1--x\nb--2--y\n");
  FinishPreview();
  EXPECT_EQ(Find<QTableView>(b::kPreview)->model()->rowCount(), 0);
  EXPECT_NE(Summary().find(RegexFailureText(RegexFailure::kInvalidPattern)), std::string::npos)
      << Summary();
}

// A pasted character the code page lacks is named, never written as "?".
TEST_F(BatchPageTest, PastedCharacterTheCodePageLacksIsRefusedWithItsLine) {
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true);
  Find<QPlainTextEdit>(b::kLines)->setPlainText(QString::fromUtf8("a--1--x\nb--2--한글\n"));
  FinishPreview();
  EXPECT_EQ(Find<QTableView>(b::kPreview)->model()->rowCount(), 0);
  EXPECT_NE(Summary().find("第 2 行第 7 个字符（U+D55C）在 GBK 中没有"), std::string::npos)
      << Summary();
  QTest::mouseClick(Find<QPushButton>(b::kWriteButton), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  EXPECT_EQ(fs::file_size(serverFile()), 0u);
  EXPECT_NE(Summary().find("U+D55C"), std::string::npos) << Summary();
}

// Escape during a long batch closes the window once the batch is written whole.
TEST_F(BatchPageTest, EscapeDuringABatchLeavesBothFilesWhole) {
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true);
  QString lines;
  for (int k = 1; k <= 5000; ++k) lines += QString("M%1--%1--n%1\n").arg(k);
  Find<QPlainTextEdit>(b::kLines)->setPlainText(lines);
  FinishPreview();
  ClickWrite();
  Answer(b::kConfirmWrite);
  EXPECT_FALSE(Find<QPushButton>(b::kWriteButton)->isEnabled());  // the write is under way
  QTest::keyClick(&tool->window(), Qt::Key_Escape);
  EXPECT_FALSE(tool->window().isVisible());
  tool->Shutdown();
  const std::string server = ReadFile(serverFile());
  EXPECT_NE(server.find("Id: 2005001"), std::string::npos);
  EXPECT_EQ(server.find("Id: 2005002"), std::string::npos);
  EXPECT_NE(ReadFile(clientFile()).find("[2005001] = {"), std::string::npos);
}

TEST_F(BatchPageTest, NoticesOnThisPageCoverNoControl) {
  // The two lines an undo after a batch leaves, the longest this page commonly shows.
  tool->notices().PostNotice("批量写入完成：500 条，道具ID 2000011 至 2005001");
  tool->notices().PostNotice(
      "已撤销上次写入：两个文件都已恢复到写入之前的大小；道具ID 恢复为 2000001");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->window().noticeBubble()->isVisible(); }));
  const QRect bubble = tool->window().noticeBubble()->geometry();
  for (const QRect& control : tool->window().ControlRects()) {
    EXPECT_FALSE(bubble.intersects(control)) << control.x() << "," << control.y();
  }
}

}  // namespace
}  // namespace itemsmith
