/*
 * Provides a fixture for the tool tests that starts a whole Tool in a temporary folder, keeps its
 * state under "state", and waits for the window to become active. Tests read and set the form
 * through the tool's binder, press buttons by control name, and wait on background work with
 * ServeUntil. The tool is destroyed before the temporary folder.
 */
#pragma once

// The whole tool started in a temporary program folder, for the tool tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/control_names.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/test_files.h"
#include "ui/batch_page.h"
#include "ui/code_page_text.h"
#include "ui/form_binder.h"
#include "ui/main_window.h"
#include "ui/notice_bubble.h"
#include "ui/tab_control.h"
#include "ui/tool.h"
#include "url_recorder.h"
#include "window_fixture.h"

namespace itemsmith {

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    tool = std::make_unique<Tool>(folder, folder + "/state");
    tool->Start();
    tool->window().activateWindow();
    // The tests' clicks and key presses need an active window; if the window never becomes active,
    // this assertion stops the test before its body runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool->window()));
  }

  void TearDown() override { tool.reset(); }  // before the folder goes

  FormValues Form() { return tool->binder().Read(); }
  void Set(TextField field, const CodePageText& text) { SetField(tool->binder(), field, text); }
  void Set(TextField field, AsciiLiteral text) { SetField(tool->binder(), field, text); }
  void Set(PathField field, const NativePath& path) { SetField(tool->binder(), field, path); }
  std::filesystem::path clientFile() const {
    return std::filesystem::path(folder) / "itemInfo_Sak.lub";
  }
  std::filesystem::path serverFile() const { return std::filesystem::path(folder) / "item_db.yml"; }

  void Click(std::string_view name) {
    auto* button = tool->window().ControlAs<QAbstractButton>(name);
    // A name that matches no button fails the test and reports that name.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Serves the save and load workers' control operations until `done` holds.
  template <typename Condition>
  static bool ServeUntil(Condition done) {
    // Handles events while it polls, so queued work can finish; returns false if `done` still
    // fails after ten seconds.
    return QTest::qWaitFor(done, 10'000);
  }

  QStringList Notices() {
    // Lets notices that workers have posted reach the bubble before its lines are read.
    QApplication::processEvents();
    return tool->window().noticeBubble()->lines();
  }

  // The values the form holds now, with another identifier.
  FormValues ValuesWithId(const std::string& id) {
    FormValues values = Form();
    values.itemId = CodePageText(id);
    return values;
  }

  TempFolder temp;
  // Refers to the temporary path, so `temp` must be declared above it; `tool` comes after, so it
  // is also destroyed first.
  const std::string& folder = temp.path;
  std::unique_ptr<Tool> tool;
};

}  // namespace itemsmith
