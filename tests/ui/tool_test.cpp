// The whole tool in a temporary program folder: start-up, the insert button and the list
// choice as a user drives them, and closing with work still queued.

#include <QLineEdit>

#include "tool_fixture.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace c = controls;

// The second page is built once the first paint is done; its controls show with the page
// even when code chose that page before then.
TEST(ToolStart, SecondPageIsBuiltAfterTheFirstPaint) {
  TempFolder temp;
  const auto lines = [](Tool& tool) {
    return tool.window().findChild<QWidget*>(
        QString::fromUtf8(batch_controls::kLines.data(), batch_controls::kLines.size()));
  };
  {
    Tool tool(temp.path, temp.path + "/state");
    tool.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool.window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(tool) != nullptr; }));
    EXPECT_FALSE(lines(tool)->isVisible());
    tool.window().tabControl()->SetCurrentPage(1);
    EXPECT_TRUE(lines(tool)->isVisible());
  }
  {
    Tool tool(temp.path, temp.path + "/state");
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
    Tool tool(temp.path, temp.path + "/state");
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
  ASSERT_TRUE(ServeUntil([&] { return ReadFile(serverFile()) == BuildServerEntry(values); }));
  EXPECT_EQ(ReadFile(clientFile()), BuildClientEntry(values));
  // The window as start-up leaves it writes the entries of the default form.
  EXPECT_EQ(ReadFile(clientFile()), BuildClientEntry(DefaultFormValues()));
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(DefaultFormValues()));
  EXPECT_EQ(Form().itemId, "2000001");  // no step without "ID自增+"
  // The empty default server file lacks the lines the server needs: said once, under
  // the newest notice, which says what was written where (posted once the write is done).
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 2; })) << Notices().size();
  const QStringList notices = Notices();
  EXPECT_EQ(notices[0],
            QString::fromStdString("已写入 道具ID 2000001：客户端 " + clientFile().string() +
                                   "，服务端 " + serverFile().string()));
  EXPECT_TRUE(notices[1].contains("没有 Header: 和 Body:")) << notices[1].toStdString();
}

// A press reads the form once, on the GUI thread; its checks and its append on the
// writer thread reach no control.
TEST_F(ToolTest, APressReadsTheFormOnceAndNoWorkerTouchesAControl) {
  Click(c::kAutoIncrement);
  const FormValues before = Form();
  const int reads = tool->binder().reads();
  Click(c::kInsertButton);
  FormValues written = before;
  written.itemId = "2000002";
  EXPECT_TRUE(ServeUntil([&] { return ReadFile(serverFile()) == BuildServerEntry(written); }));
  QApplication::processEvents();
  EXPECT_EQ(tool->binder().reads(), reads + 1);
  EXPECT_EQ(tool->binder().callsOffGuiThread(), 0);
  EXPECT_EQ(Form().itemId, "2000002");
}

TEST_F(ToolTest, AutoIncrementStepsBeforeEachInsert) {
  Click(c::kAutoIncrement);
  ASSERT_TRUE(Form().autoIncrement);
  Click(c::kInsertButton);
  Click(c::kInsertButton);
  EXPECT_EQ(Form().itemId, "2000003");
  const std::string server =
      BuildServerEntry(ValuesWithId("2000002")) + BuildServerEntry(ValuesWithId("2000003"));
  EXPECT_TRUE(ServeUntil([&] { return ReadFile(serverFile()) == server; }));
  EXPECT_EQ(ReadFile(clientFile()),
            BuildClientEntry(ValuesWithId("2000002")) + BuildClientEntry(ValuesWithId("2000003")));
}

// A character the code page lacks, typed or pasted into any box, is refused by name
// before a press or a save, never written as "?".
TEST_F(ToolTest, ACharacterTheCodePageLacksIsRefusedNotWrittenAsAQuestionMark) {
  auto* name = tool->window().ControlAs<QLineEdit>(c::kItemName);
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromUtf8("小白兔😀"));
  Click(c::kInsertButton);
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 1; })) << Notices().size();
  EXPECT_TRUE(Notices()[0].contains("第 4 个字符（U+1F600）在 GBK 中没有"))
      << Notices()[0].toStdString();
  EXPECT_EQ(ReadFile(clientFile()), "");
  EXPECT_EQ(ReadFile(serverFile()), "");

  Click(c::kSaveButton);
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 2; })) << Notices().size();
  EXPECT_EQ(Notices().filter("配置未保存：“道具名称”").size(), 1)
      << Notices().join('|').toStdString();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "qv_configure.ini"));
}

TEST_F(ToolTest, IdentifierThatIsNoNumber) {
  // The server cannot load such an identifier: the press refuses it before anything is
  // queued, so nothing is written and the target files are not even looked at.
  Set(&FormValues::itemId, "abc");
  Click(c::kInsertButton);
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 1; })) << Notices().size();
  EXPECT_EQ(ReadFile(clientFile()), "");
  EXPECT_EQ(ReadFile(serverFile()), "");
  EXPECT_TRUE(Notices()[0].contains("“abc”")) << Notices()[0].toStdString();

  // The step reads it as 0. The press put the earlier notice away; the empty file's
  // header notice comes with this first look at the files.
  Click(c::kAutoIncrement);
  Click(c::kInsertButton);
  EXPECT_EQ(Form().itemId, "1");
  EXPECT_TRUE(
      ServeUntil([&] { return ReadFile(serverFile()) == BuildServerEntry(ValuesWithId("1")); }));
  EXPECT_TRUE(ServeUntil([&] { return Notices().size() == 2; })) << Notices().size();
  EXPECT_TRUE(Notices()[0].startsWith("已写入 道具ID 1：")) << Notices()[0].toStdString();
  EXPECT_TRUE(Notices()[1].contains("Header:")) << Notices()[1].toStdString();

  // An empty identifier writes nothing and says so. The next press's entry, written
  // in turn after it, shows that nothing of it was queued either.
  const std::string client = ReadFile(clientFile());
  Click(c::kAutoIncrement);
  Set(&FormValues::itemId, "");
  Click(c::kInsertButton);
  EXPECT_TRUE(ServeUntil([&] { return Notices().size() == 1; })) << Notices().size();
  Set(&FormValues::itemId, "5");
  Click(c::kInsertButton);
  const std::string expected = client + BuildClientEntry(ValuesWithId("5")).bytes();
  EXPECT_TRUE(ServeUntil([&] { return ReadFile(clientFile()).size() >= expected.size(); }));
  EXPECT_EQ(ReadFile(clientFile()), expected);
}

TEST_F(ToolTest, MissingClientFileGrowsOnlyTheServerFileWithANotice) {
  fs::remove(clientFile());
  const FormValues values = Form();
  Click(c::kInsertButton);
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 3; })) << Notices().size();
  EXPECT_EQ(ReadFile(serverFile()), BuildServerEntry(values));
  EXPECT_FALSE(fs::exists(clientFile()));  // never created by an insert
  // Newest first: what was written, the failed file below it, then the empty server
  // file's header notice.
  const QStringList notices = Notices();
  EXPECT_EQ(notices[0],
            QString::fromStdString("已写入 道具ID 2000001：服务端 " + serverFile().string() +
                                   "（客户端文件未写入，原因见下）"));
  EXPECT_TRUE(notices[1].contains(QString::fromStdString(clientFile().string())))
      << notices[1].toStdString();
  EXPECT_TRUE(notices[1].contains("文件或文件夹不存在")) << notices[1].toStdString();
}

// The press is a pair: a server path naming a folder refuses it whole, so the client
// file is not written either, and the notice says both were left alone.
TEST_F(ToolTest, PathNamingAFolderIsRefusedWithANotice) {
  const std::string subfolder = folder + "/sub";
  fs::create_directory(subfolder);
  const std::string client = ReadFile(clientFile());
  Set(&FormValues::serverFilePath, subfolder);
  Click(c::kInsertButton);
  ASSERT_TRUE(ServeUntil([&] { return Notices().size() == 1; })) << Notices().size();
  EXPECT_EQ(ReadFile(clientFile()), client);
  EXPECT_TRUE(fs::is_directory(subfolder));
  EXPECT_TRUE(fs::is_empty(subfolder));
  const QStringList notices = Notices();
  EXPECT_TRUE(notices[0].contains(QString::fromStdString(subfolder))) << notices[0].toStdString();
  EXPECT_TRUE(notices[0].contains("两个文件都没有写入")) << notices[0].toStdString();
}

TEST_F(ToolTest, RapidPressesGiveWholeEntriesInOrder) {
  Click(c::kAutoIncrement);
  const FormValues base = Form();
  constexpr int kPresses = 100;
  for (int i = 0; i < kPresses; ++i) Click(c::kInsertButton);
  std::string client;
  std::string server;
  for (int i = 1; i <= kPresses; ++i) {
    FormValues values = base;
    values.itemId = CodePageText(std::to_string(2000001 + i));
    client += BuildClientEntry(values);
    server += BuildServerEntry(values);
  }
  // The server file is written last of each press: once it is whole, every press is.
  EXPECT_TRUE(ServeUntil([&] { return ReadFile(serverFile()).size() >= server.size(); }));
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
    values.itemId = CodePageText(std::to_string(2000001 + i));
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

}  // namespace
}  // namespace itemsmith
