// The whole tool in a temporary program folder: start-up, the buttons and the list
// choice as a user drives them, and closing with work still queued.

#include "ui/tool.h"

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
#include "url_recorder.h"
#include "window_fixture.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace c = controls;

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    tool = std::make_unique<Tool>(folder);
    tool->Start();
    tool->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool->window()));
  }

  void TearDown() override { tool.reset(); }  // before the folder goes

  FormValues Form() { return tool->binder().Read(); }
  void Set(TextField field, const CodePageText& text) { SetField(tool->binder(), field, text); }
  fs::path clientFile() const { return fs::path(folder) / "itemInfo_Sak.lub"; }
  fs::path serverFile() const { return fs::path(folder) / "item_db.yml"; }

  void Click(std::string_view name) {
    auto* button = tool->window().ControlAs<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Serves the save and load workers' control operations until `done` holds.
  template <typename Condition>
  static bool ServeUntil(Condition done) {
    return QTest::qWaitFor(done, 10'000);
  }

  QStringList Notices() {
    QApplication::processEvents();
    return tool->window().noticeBubble()->lines();
  }

  // The values the form holds now, with another identifier.
  FormValues ValuesWithId(const std::string& id) {
    FormValues values = Form();
    values.itemId = id;
    return values;
  }

  TempFolder temp;
  const std::string& folder = temp.path;
  std::unique_ptr<Tool> tool;
};

// The second page is built once the first paint is done; its controls show with the page
// even when code chose that page before then.
TEST(ToolStart, SecondPageIsBuiltAfterTheFirstPaint) {
  TempFolder temp;
  const auto lines = [](Tool& tool) {
    return tool.window().findChild<QWidget*>(
        QString::fromUtf8(batch_controls::kLines.data(), batch_controls::kLines.size()));
  };
  {
    Tool tool(temp.path);
    tool.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool.window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(tool) != nullptr; }));
    EXPECT_FALSE(lines(tool)->isVisible());
    tool.window().tabControl()->SetCurrentPage(1);
    EXPECT_TRUE(lines(tool)->isVisible());
  }
  {
    Tool tool(temp.path);
    tool.Start();
    ASSERT_EQ(lines(tool), nullptr);  // shown, not painted yet
    tool.window().tabControl()->SetCurrentPage(1);
    tool.window().CompleteStart();
    ASSERT_NE(lines(tool), nullptr);
    EXPECT_TRUE(lines(tool)->isVisible());
    const auto* write = tool.window().findChild<QWidget*>(QString::fromUtf8(
        batch_controls::kWriteButton.data(), batch_controls::kWriteButton.size()));
    ASSERT_NE(write, nullptr);
    EXPECT_TRUE(write->isEnabled());  // no write under way
  }
}

// A tool closed before its window's first paint never built its second page: closing
// must not reach for it.
TEST(ToolStart, ClosedBeforeTheFirstPaintShutsDownCleanly) {
  TempFolder temp;
  {
    Tool tool(temp.path);
    tool.Start();  // shown, but no event handled: nothing painted yet
  }
  EXPECT_TRUE(fs::is_regular_file(fs::path(temp.path) / "item_db.yml"));
}

TEST_F(ToolTest, FirstStartCreatesBothFilesAndFillsTheForm) {
  EXPECT_EQ(Form().clientFilePath, folder + "/itemInfo_Sak.lub");
  EXPECT_EQ(Form().serverFilePath, folder + "/item_db.yml");
  ASSERT_TRUE(fs::is_regular_file(clientFile()));
  ASSERT_TRUE(fs::is_regular_file(serverFile()));
  EXPECT_EQ(fs::file_size(clientFile()), 0u);
  EXPECT_EQ(fs::file_size(serverFile()), 0u);

  const FormValues values = Form();
  const FormValues defaults = DefaultFormValues();
  EXPECT_EQ(values.mainType.text, Utf8ToCodePage("Armor|防具"));
  EXPECT_EQ(ToCodePage(tool->window().ControlAs<QComboBox>(c::kMainType)->itemText(3)),
            Utf8ToCodePage("Shadowgear|暗影装备"));
  EXPECT_EQ(values.subType.index, -1);
  EXPECT_EQ(tool->window().ControlAs<QComboBox>(c::kSubType)->count(), 0);
  EXPECT_EQ(values.location.text, Utf8ToCodePage("Head_Top|头上"));
  EXPECT_EQ(tool->window().ControlAs<QComboBox>(c::kLocation)->count(), 13);
  EXPECT_EQ(values.location.index, defaults.location.index);
  EXPECT_TRUE(Notices().isEmpty());
}

TEST_F(ToolTest, InsertAppendsExactlyTheBuiltEntries) {
  const FormValues values = Form();
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(ReadFile(clientFile()), BuildClientEntry(values));
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(values));
  // The window as start-up leaves it writes the entries of the default form.
  EXPECT_EQ(ReadFile(clientFile()), BuildClientEntry(DefaultFormValues()));
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(DefaultFormValues()));
  EXPECT_EQ(Form().itemId, "2000001");  // no step without "ID自增+"
  // The empty default server file lacks the lines the server needs: said once.
  const QStringList notices = Notices();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains("没有 Header: 和 Body:")) << notices[0].toStdString();
}

// A press reads the form once, on the GUI thread; its checks and its append on the
// writer thread reach no control.
TEST_F(ToolTest, APressReadsTheFormOnceAndNoWorkerTouchesAControl) {
  Click(c::kAutoIncrement);
  const FormValues before = Form();
  const int reads = tool->binder().reads();
  Click(c::kInsertButton);
  tool->DrainWrites();
  QApplication::processEvents();
  EXPECT_EQ(tool->binder().reads(), reads + 1);
  EXPECT_EQ(tool->binder().callsOffGuiThread(), 0);
  FormValues written = before;
  written.itemId = "2000002";
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(written));
  EXPECT_EQ(Form().itemId, "2000002");
}

TEST_F(ToolTest, AutoIncrementStepsBeforeEachInsert) {
  Click(c::kAutoIncrement);
  ASSERT_TRUE(Form().autoIncrement);
  Click(c::kInsertButton);
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(Form().itemId, "2000003");
  EXPECT_EQ(ReadFile(clientFile()),
            BuildClientEntry(ValuesWithId("2000002")) + BuildClientEntry(ValuesWithId("2000003")));
  EXPECT_EQ(ReadFile(serverFile()),
            BuildServerEntry(ValuesWithId("2000002")) + BuildServerEntry(ValuesWithId("2000003")));
}

TEST_F(ToolTest, IdentifierThatIsNoNumber) {
  // The server cannot load such an identifier: nothing is written, and the refusal is
  // the newest notice, above the empty file's header notice.
  Set(&FormValues::itemId, "abc");
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(ReadFile(clientFile()), "");
  EXPECT_EQ(ReadFile(serverFile()), "");
  const QStringList notices = Notices();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_TRUE(notices[0].contains("“abc”")) << notices[0].toStdString();
  EXPECT_TRUE(notices[1].contains("Header:")) << notices[1].toStdString();

  // The step reads it as 0.
  Click(c::kAutoIncrement);
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(Form().itemId, "1");
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(ValuesWithId("1")));
  EXPECT_TRUE(Notices().isEmpty());  // the press put the earlier notices away

  // An empty identifier writes nothing and says so.
  const auto clientSize = fs::file_size(clientFile());
  Click(c::kAutoIncrement);
  Set(&FormValues::itemId, "");
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(fs::file_size(clientFile()), clientSize);
  EXPECT_EQ(Notices().size(), 1);
}

TEST_F(ToolTest, MissingClientFileGrowsOnlyTheServerFileWithANotice) {
  fs::remove(clientFile());
  const FormValues values = Form();
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_FALSE(fs::exists(clientFile()));  // never created by an insert
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(values));
  // Newest first: the failed file above the empty server file's header notice.
  const QStringList notices = Notices();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_TRUE(notices[0].contains(QString::fromStdString(clientFile().string())))
      << notices[0].toStdString();
  EXPECT_TRUE(notices[0].contains("文件或文件夹不存在")) << notices[0].toStdString();
}

TEST_F(ToolTest, PathNamingAFolderIsRefusedWithANotice) {
  const std::string subfolder = folder + "/sub";
  fs::create_directory(subfolder);
  Set(&FormValues::serverFilePath, subfolder);
  const FormValues values = Form();
  Click(c::kInsertButton);
  tool->DrainWrites();
  EXPECT_EQ(ReadFile(clientFile()), BuildClientEntry(values));
  EXPECT_TRUE(fs::is_directory(subfolder));
  const QStringList notices = Notices();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains(QString::fromStdString(subfolder))) << notices[0].toStdString();
}

// The notices of a press stay up while the user goes on: a click on a control under
// the bubble reaches the control, as the system delivers it to the window on top at
// that point, and the bubble stays.
TEST_F(ToolTest, ClickUnderTheNoticeBubbleReachesTheControl) {
  Click(c::kSaveButton);
  ASSERT_TRUE(
      ServeUntil([&] { return fs::is_regular_file(fs::path(folder) / "qv_configure.ini"); }));
  const std::string pattern = Form().samplePattern;
  Set(&FormValues::samplePattern, "changed");  // the last key loaded

  fs::remove(clientFile());
  Click(c::kInsertButton);  // two notices: the missing client file, the header notice
  tool->DrainWrites();
  ASSERT_EQ(Notices().size(), 2);
  NoticeBubble* bubble = tool->window().noticeBubble();
  ASSERT_TRUE(bubble->isVisible());

  const QWidget* load = tool->window().Control(c::kLoadButton);
  const QPoint centre = load->mapToGlobal(load->rect().center());
  ASSERT_TRUE(QRect(bubble->mapToGlobal(QPoint(0, 0)), bubble->size()).contains(centre))
      << "the bubble must lie over the button for this test to mean anything";
  QWindow* onTop = QGuiApplication::topLevelAt(centre);
  ASSERT_NE(onTop, nullptr);
  QTest::mouseClick(onTop, Qt::LeftButton, {}, onTop->mapFromGlobal(centre));
  EXPECT_TRUE(ServeUntil([&] { return Form().samplePattern == pattern; }));
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(Notices().size(), 2);
}

TEST(NoticeBubble, ReadingTimeGrowsWithTheText) {
  const int one = NoticeBubble::ReadingMilliseconds("没有权限");
  const int longer = NoticeBubble::ReadingMilliseconds(QString(200, QChar(0x6587)));
  EXPECT_GE(one, 3000);  // enough to look up and read a few words
  EXPECT_GT(longer, one);
  EXPECT_LE(NoticeBubble::ReadingMilliseconds(QString(100000, 'x')), 60000);  // bounded
}

TEST_F(ToolTest, RapidPressesGiveWholeEntriesInOrder) {
  Click(c::kAutoIncrement);
  const FormValues base = Form();
  constexpr int kPresses = 100;
  for (int i = 0; i < kPresses; ++i) Click(c::kInsertButton);
  tool->DrainWrites();
  std::string client;
  std::string server;
  for (int i = 1; i <= kPresses; ++i) {
    FormValues values = base;
    values.itemId = std::to_string(2000001 + i);
    client += BuildClientEntry(values);
    server += BuildServerEntry(values);
  }
  EXPECT_EQ(ReadFile(clientFile()), client);
  EXPECT_EQ(ReadFile(serverFile()), server);
}

TEST_F(ToolTest, ClosingRightAfterABurstLosesNothing) {
  Click(c::kAutoIncrement);
  const FormValues base = Form();
  constexpr int kPresses = 60;
  for (int i = 0; i < kPresses; ++i) Click(c::kInsertButton);
  Click(c::kSaveButton);  // a worker in flight as well
  QTest::keyClick(&tool->window(), Qt::Key_Escape);
  EXPECT_FALSE(tool->window().isVisible());
  tool->Shutdown();
  std::string client;
  for (int i = 1; i <= kPresses; ++i) {
    FormValues values = base;
    values.itemId = std::to_string(2000001 + i);
    client += BuildClientEntry(values);
  }
  EXPECT_EQ(ReadFile(clientFile()), client);
  // The save worker has finished too: no half-written temporary file is left.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(ToolTest, MainTypeChoiceRefillsTheDependentLists) {
  auto* mainType = tool->window().ControlAs<QComboBox>(c::kMainType);
  mainType->setFocus(Qt::TabFocusReason);
  QTest::keyClick(mainType, Qt::Key_Down);  // the user picks "Weapon|武器"
  auto* subType = tool->window().ControlAs<QComboBox>(c::kSubType);
  auto* location = tool->window().ControlAs<QComboBox>(c::kLocation);
  EXPECT_EQ(Form().mainType.text, Utf8ToCodePage("Weapon|武器"));
  EXPECT_EQ(subType->count(), 22);
  EXPECT_EQ(Form().subType.index, 0);
  EXPECT_EQ(location->count(), 3);
  EXPECT_EQ(Form().location.index, 0);

  for (int i = 0; i < 4; ++i) QTest::keyClick(mainType, Qt::Key_Down);  // on to "Etc|其他"
  EXPECT_EQ(Form().mainType.text, Utf8ToCodePage("Etc|其他"));
  EXPECT_EQ(subType->count(), 0);
  EXPECT_EQ(location->count(), 0);
  EXPECT_EQ(Form().location.index, -1);

  // A selection made by code refills nothing.
  mainType->setCurrentIndex(1);
  EXPECT_EQ(subType->count(), 0);
}

TEST_F(ToolTest, SaveLoadAndExtractButtonsDoTheirWork) {
  const std::string name = Utf8ToCodePage("保存的名字");
  Set(&FormValues::itemName, name);
  Click(c::kSaveButton);
  // The file appears whole, by a rename, once every control has been read.
  EXPECT_TRUE(
      ServeUntil([&] { return fs::is_regular_file(fs::path(folder) / "qv_configure.ini"); }));

  Set(&FormValues::itemName, "changed");
  const std::string pattern = Form().samplePattern;
  Set(&FormValues::samplePattern, "changed");  // the last key loaded: then loading is done
  Click(c::kLoadButton);
  EXPECT_TRUE(ServeUntil([&] { return Form().samplePattern == pattern; }));
  EXPECT_EQ(Form().itemName, name);

  Click(c::kExtractButton);
  EXPECT_EQ(Form().modelName, "White_Rabbit");
  EXPECT_EQ(Form().view, "1656");
  EXPECT_EQ(Form().itemName, Utf8ToCodePage("[时装]小白兔"));
}

TEST_F(ToolTest, AlwaysOnTopFollowsTheCheckBox) {
  QWindow* native = tool->window().windowHandle();
  const QPoint place = tool->window().pos();
  Click(c::kAlwaysOnTop);
  EXPECT_TRUE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(tool->window().isVisible());
  Click(c::kAlwaysOnTop);
  EXPECT_FALSE(native->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(tool->window().isVisible());
  EXPECT_EQ(tool->window().pos(), place);
}

TEST_F(ToolTest, OpenFilesHandsExistingFilesToTheDesktop) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "Open");
  Click(c::kOpenFilesButton);
  ASSERT_EQ(recorder.opened.size(), 2);
  EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QString::fromStdString(clientFile())));
  EXPECT_EQ(recorder.opened[1], QUrl::fromLocalFile(QString::fromStdString(serverFile())));

  recorder.opened.clear();
  Set(&FormValues::clientFilePath, "");
  Set(&FormValues::serverFilePath, folder + "/missing.yml");
  Click(c::kOpenFilesButton);
  EXPECT_TRUE(recorder.opened.isEmpty());
  QDesktopServices::unsetUrlHandler("file");
}

// Loading runs on a worker; only showing the values happens on the GUI thread. A
// configuration with 1 MB values must still load whole, and the longest time the GUI
// thread spent away from its event loop is printed (a figure, not a check).
TEST_F(ToolTest, LoadOfMegabyteValuesArrivesWholeAndReportsTheLongestBlock) {
  const struct {
    TextField field;
    std::string value;
  } big[] = {{&FormValues::itemName, std::string(1 << 20, 'n')},
             {&FormValues::description, std::string(1 << 20, 'd')},
             {&FormValues::script, std::string(1 << 20, 's')}};
  for (const auto& field : big) Set(field.field, field.value);
  Click(c::kSaveButton);
  ASSERT_TRUE(
      ServeUntil([&] { return fs::is_regular_file(fs::path(folder) / "qv_configure.ini"); }));
  tool->DrainWrites();
  for (const auto& field : big) Set(field.field, "");
  const std::string pattern = Form().samplePattern;
  Set(&FormValues::samplePattern, "changed");  // the last key loaded

  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  clock.start();
  tick.start(1);
  Click(c::kLoadButton);
  EXPECT_TRUE(ServeUntil([&] { return Form().samplePattern == pattern; }));
  tick.stop();
  const FormValues loaded = Form();
  for (const auto& field : big) EXPECT_EQ(loaded.*field.field, field.value);
  std::printf("longest GUI-thread block while loading three 1 MB values: %lld ms\n",
              static_cast<long long>(longest));
}

}  // namespace
}  // namespace itemsmith
