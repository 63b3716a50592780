#pragma once

// The whole tool on its second page, for the batch page's tests: finding its controls,
// waiting for a preview or a write, and answering the question before a write.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "support/test_files.h"
#include "ui/batch_page.h"
#include "ui/main_window.h"
#include "ui/tab_control.h"
#include "ui/tool.h"
#include "ui/utf8_text.h"
#include "window_fixture.h"

namespace itemsmith {

class BatchPageTest : public testing::Test {
 protected:
  void SetUp() override { StartTool(); }
  // A tool in the test's folder, on its second page; a second call starts it again
  // (the first must be gone), as the next run would.
  void StartTool() {
    tool = std::make_unique<Tool>(temp.path, stateFolder());
    writesSeen = 0;
    tool->Start();
    tool->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool->window()));
    QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs()->currentIndex(), 1);
    writesDone = std::make_unique<QSignalSpy>(&tool->batchPage(), &BatchPage::writeDone);
  }
  void TearDown() override {
    writesDone.reset();
    tool.reset();
  }

  TabControl* tabs() { return tool->window().tabControl(); }
  template <typename Widget>
  Widget* Find(std::string_view name) {
    auto* widget = tool->window().findChild<Widget*>(QString::fromUtf8(name.data(), name.size()));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Waits for the preview of the lines as they stand, serving the GUI thread meanwhile.
  // Nothing is shown before the debounce has run, so a spy made after an edit sees it.
  void FinishPreview() {
    QSignalSpy shown(&tool->batchPage(), &BatchPage::previewShown);
    ASSERT_TRUE(shown.wait(kPatience));
  }
  // Waits for the write or undo just asked for: each one's end is counted once.
  void FinishWrite() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return writesDone->count() > writesSeen; }, kPatience));
    writesSeen = writesDone->count();
    QApplication::processEvents();
  }
  std::string Summary() {
    return Find<QPlainTextEdit>(batch_controls::kSummary)->toPlainText().toStdString();
  }
  // The question before a write, when it is open; null when none is.
  QMessageBox* OpenQuestion() {
    auto* box = tool->window().findChild<QMessageBox*>(Utf8(batch_controls::kConfirmation));
    return box != nullptr && box->isVisible() ? box : nullptr;
  }
  QMessageBox* WaitForQuestion() {
    if (!QTest::qWaitFor([&] { return OpenQuestion() != nullptr; }, kPatience)) return nullptr;
    return OpenQuestion();
  }
  // Answers the open question with its button `name` (batch_controls::kConfirm...).
  void Answer(std::string_view name) {
    QMessageBox* box = WaitForQuestion();
    ASSERT_NE(box, nullptr);
    auto* button = box->findChild<QPushButton*>(Utf8(name));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(OpenQuestion(), nullptr);
  }
  void ClickWrite() {
    QTest::mouseClick(Find<QPushButton>(batch_controls::kWriteButton), Qt::LeftButton);
  }
  std::string stateFolder() const { return temp.path + "/state"; }

  std::filesystem::path clientFile() const {
    return std::filesystem::path(temp.path) / "itemInfo_Sak.lub";
  }
  std::filesystem::path serverFile() const {
    return std::filesystem::path(temp.path) / "item_db.yml";
  }

  static constexpr int kPatience = 60'000;  // ms; a deadline, not a measure

  TempFolder temp;
  std::unique_ptr<Tool> tool;
  std::unique_ptr<QSignalSpy> writesDone;
  int writesSeen = 0;
};

}  // namespace itemsmith
