#pragma once

// A shown main window with its binder, async tasks and notices, for the window tests,
// and short ways to set and read one field through the binder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string_view>

#include "model/field_updates.h"
#include "ui/async_tasks.h"
#include "ui/form_binder.h"
#include "ui/main_window.h"
#include "ui/window_notices.h"

namespace itemsmith {

// Shows `text` in the field's control, as an action's answer would.
inline void SetField(FormBinder& binder, TextField field, const CodePageText& text) {
  FieldUpdates updates;
  updates.texts.emplace_back(field, text);
  binder.Show(updates);
}
inline void SetField(FormBinder& binder, TextField field, AsciiLiteral text) {
  SetField(binder, field, CodePageText(text));
}
inline void SetField(FormBinder& binder, PathField field, const NativePath& path) {
  FieldUpdates updates;
  updates.paths.emplace_back(field, path);
  binder.Show(updates);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>();
    tasks = std::make_unique<AsyncTasks>();
    notices = std::make_unique<WindowNotices>(*window, *tasks);
    binder = std::make_unique<FormBinder>(*window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void TearDown() override {
    binder.reset();
    tasks->StopAll();
    notices.reset();
    tasks.reset();
    window.reset();
  }

  template <typename Widget>
  Widget* Find(std::string_view name) {
    auto* widget = window->ControlAs<Widget>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  void Set(TextField field, const CodePageText& text) { SetField(*binder, field, text); }
  void Set(TextField field, AsciiLiteral text) { SetField(*binder, field, text); }
  void Set(PathField field, const NativePath& path) { SetField(*binder, field, path); }
  FormValues Read() { return binder->Read(); }

  std::unique_ptr<MainWindow> window;
  std::unique_ptr<AsyncTasks> tasks;
  std::unique_ptr<WindowNotices> notices;
  std::unique_ptr<FormBinder> binder;
};

}  // namespace itemsmith
