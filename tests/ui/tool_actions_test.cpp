// The tool's other buttons as a user drives them: save, load and extract, always on top,
// opening the files, the settings dialog, and the notice bubble over the controls.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "tool_fixture.h"
#include "ui/settings_dialog.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace c = controls;

// The notices of a press stay up while the user goes on. A bubble too long for any gap
// lies over controls: a click on a control under it reaches the control, as the system
// delivers it to the window on top at that point, and the bubble stays.
TEST_F(ToolTest, ClickUnderTheNoticeBubbleReachesTheControl) {
  tool->notices().PostNotice(std::string(3000, 'x'));
  NoticeBubble* bubble = tool->window().noticeBubble();
  ASSERT_TRUE(ServeUntil([&] { return bubble->isVisible(); }));

  auto* description = tool->window().Control(c::kDescription);
  const QPoint centre = description->mapToGlobal(description->rect().center());
  ASSERT_TRUE(QRect(bubble->mapToGlobal(QPoint(0, 0)), bubble->size()).contains(centre))
      << "the bubble must lie over the box for this test to mean anything";
  ASSERT_FALSE(description->hasFocus());
  QWindow* onTop = QGuiApplication::topLevelAt(centre);
  ASSERT_NE(onTop, nullptr);
  QTest::mouseClick(onTop, Qt::LeftButton, {}, onTop->mapFromGlobal(centre));
  EXPECT_TRUE(ServeUntil([&] { return description->hasFocus(); }));
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(Notices().size(), 1);
}

TEST(NoticeBubble, ReadingTimeGrowsWithTheText) {
  const int one = NoticeBubble::ReadingMilliseconds("没有权限");
  const int longer = NoticeBubble::ReadingMilliseconds(QString(200, QChar(0x6587)));
  EXPECT_GE(one, 3000);  // enough to look up and read a few words
  EXPECT_GT(longer, one);
  EXPECT_LE(NoticeBubble::ReadingMilliseconds(QString(100000, 'x')), 60000);  // bounded
}

TEST_F(ToolTest, SaveLoadAndExtractButtonsDoTheirWork) {
  const CodePageText name = Utf8ToCodePage("保存的名字");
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

TEST_F(ToolTest, SettingsDialogOpensFromTheSecondPageAndItsValuesAreSaved) {
  namespace s = settings_controls;
  auto* dialog = tool->window().ControlAs<QDialog>(s::kDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isVisible());
  tool->window().tabControl()->SetCurrentPage(1);
  Click(s::kOpenButton);
  EXPECT_TRUE(dialog->isVisible());

  // Every control reaches the snapshot, in the order of the settings' enums.
  tool->window().ControlAs<QComboBox>(s::kClientKeys)->setCurrentIndex(2);
  tool->window().ControlAs<QLineEdit>(s::kServerDatabase)->setText("/srv/rathena/db");
  tool->window().ControlAs<QComboBox>(s::kEdition)->setCurrentIndex(1);
  tool->window().ControlAs<QCheckBox>(s::kReplaceOfficial)->setChecked(true);
  tool->window().ControlAs<QComboBox>(s::kInputEncoding)->setCurrentIndex(3);
  ToolSettings chosen;
  chosen.clientKeys = ClientKeySpelling::kDisplayName;
  chosen.serverDatabaseFolder = "/srv/rathena/db";
  chosen.edition = ServerEdition::kPreRenewal;
  chosen.replaceOfficialItems = true;
  chosen.inputEncoding = InputEncoding::kWindows1252;
  EXPECT_EQ(Form().settings, chosen);
  Click(s::kCloseButton);
  EXPECT_FALSE(dialog->isVisible());

  // Saved beside the form, and shown again by a load.
  Click(c::kSaveButton);
  const fs::path saved = fs::path(folder) / "qv_configure.ini";
  EXPECT_TRUE(ServeUntil([&] {
    return fs::is_regular_file(saved) &&
           ReadFile(saved).find("ClientKeys=DisplayName") != std::string::npos;
  }));
  tool->window().ControlAs<QComboBox>(s::kClientKeys)->setCurrentIndex(0);
  tool->window().ControlAs<QCheckBox>(s::kReplaceOfficial)->setChecked(false);
  Click(c::kLoadButton);
  EXPECT_TRUE(ServeUntil([&] { return Form().settings == chosen; }));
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
    CodePageText value;
  } big[] = {{&FormValues::itemName, CodePageText(1 << 20, 'n')},
             {&FormValues::description, CodePageText(1 << 20, 'd')},
             {&FormValues::script, CodePageText(1 << 20, 's')}};
  for (const auto& field : big) Set(field.field, field.value);
  Click(c::kSaveButton);
  ASSERT_TRUE(
      ServeUntil([&] { return fs::is_regular_file(fs::path(folder) / "qv_configure.ini"); }));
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
