// Every action ends in a notice the user can read: a press says what it wrote, save,
// load and undo say they are done, and "打开文件" says why a file was not opened. A
// load brings back the form's list choices, and an undo the identifier box.

#include <QComboBox>
#include <QPushButton>

#include "model/catalogs.h"
#include "tool_fixture.h"
#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
namespace c = controls;

class FeedbackTest : public ToolTest {
 protected:
  std::string ConfigPath() const { return folder + "/qv_configure.ini"; }
  QComboBox* List(std::string_view name) { return tool->window().ControlAs<QComboBox>(name); }
  bool NewestNotice(const std::string& startUtf8) {
    return ServeUntil([&] {
      const QStringList notices = Notices();
      return !notices.isEmpty() && notices[0].startsWith(QString::fromStdString(startUtf8));
    });
  }
  void Undo() {
    tool->batchPage();
    auto* undo = tool->window().findChild<QPushButton*>(Utf8(batch_controls::kUndoButton));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(ServeUntil([&] { return undo->isEnabled(); }));
    undo->click();
  }
};

TEST_F(FeedbackTest, SaveAndLoadSayDoneAndLoadBringsBackTheLists) {
  // Weapon, Bow, both hands, female, stepping: none of them kept in section "0".
  List(c::kMainType)->setCurrentIndex(1);
  tool->binder().ShowListsForMainType();
  List(c::kSubType)->setCurrentIndex(8);
  List(c::kLocation)->setCurrentIndex(2);
  List(c::kGender)->setCurrentIndex(2);
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(true);
  const FormValues chosen = Form();
  ASSERT_EQ(CatalogCode(chosen.subType.text), "Bow");
  Click(c::kSaveButton);
  ASSERT_TRUE(NewestNotice("已保存配置：" + ConfigPath()));

  tool->binder().ShowMainTypes();
  List(c::kGender)->setCurrentIndex(0);
  tool->window().ControlAs<QCheckBox>(c::kAutoIncrement)->setChecked(false);
  Click(c::kLoadButton);
  ASSERT_TRUE(NewestNotice("已载入配置：" + ConfigPath()));
  const FormValues loaded = Form();
  EXPECT_EQ(loaded.mainType.text, chosen.mainType.text);
  EXPECT_EQ(loaded.subType.text, chosen.subType.text);
  EXPECT_EQ(loaded.location.text, chosen.location.text);
  EXPECT_EQ(loaded.gender, 2);
  EXPECT_TRUE(loaded.autoIncrement);
}

TEST_F(FeedbackTest, AnUnknownStoredChoiceKeepsTheListAndSaysSo) {
  WriteFile(ConfigPath(), "[0]\r\n4=7\r\n[itemsmith]\r\nMainType=Sword\r\nGender=female\r\n");
  Click(c::kLoadButton);
  ASSERT_TRUE(NewestNotice("已载入配置："));
  const QStringList notices = Notices();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_TRUE(notices[1].contains("MainType=Sword")) << notices[1].toStdString();
  EXPECT_EQ(Form().mainType.index, 0);  // as it was
  EXPECT_EQ(Form().gender, 2);          // the rest is loaded
  EXPECT_EQ(Form().itemId, "7");
}

TEST_F(FeedbackTest, LoadingWithoutASavedConfigurationLeavesTheFormAndSaysWhy) {
  const FormValues before = Form();
  Click(c::kLoadButton);
  ASSERT_TRUE(NewestNotice("配置未载入：" + ConfigPath()));
  EXPECT_EQ(Form().itemName, before.itemName);
  EXPECT_EQ(Form().script, before.script);
}

TEST_F(FeedbackTest, UndoSaysDoneAndPutsTheIdentifierBack) {
  // With the lines the server needs, the press has one notice: what it wrote.
  const std::string head = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n";
  WriteFile(serverFile(), head);
  Click(c::kAutoIncrement);
  Click(c::kInsertButton);
  EXPECT_EQ(Form().itemId, "2000002");
  ASSERT_TRUE(NewestNotice("已写入 道具ID 2000002："));
  // The notice, paths and all, finds room where it covers no control.
  const QRect bubble = tool->window().noticeBubble()->geometry();
  for (const QRect& control : tool->window().ControlRects()) {
    EXPECT_FALSE(bubble.intersects(control)) << control.x() << "," << control.y();
  }
  Undo();
  ASSERT_TRUE(NewestNotice("已撤销上次写入"));
  EXPECT_TRUE(Notices()[0].endsWith("道具ID 恢复为 2000001")) << Notices()[0].toStdString();
  EXPECT_EQ(Form().itemId, "2000001");
  EXPECT_EQ(ReadFile(serverFile()), head);

  // An identifier typed since the write stays; an undo with nothing to take back says so.
  Click(c::kInsertButton);
  ASSERT_TRUE(NewestNotice("已写入 道具ID 2000002："));
  Set(&FormValues::itemId, "2000100");
  Undo();
  ASSERT_TRUE(NewestNotice("已撤销上次写入"));
  EXPECT_FALSE(Notices()[0].contains("恢复为"));
  EXPECT_EQ(Form().itemId, "2000100");
  Undo();
  EXPECT_TRUE(NewestNotice("未撤销："));
}

TEST_F(FeedbackTest, FilesThatCannotBeOpenedAreToldWithTheReason) {
  UrlRecorder recorder;
  struct Case {
    std::string client;
    std::string server;
    const char* handler;            // a slot the recorder lacks: the desktop cannot open the file
    std::vector<std::string> said;  // newest first
  };
  const Case cases[] = {
      {clientFile(),
       serverFile(),
       "NoSuchSlot",
       {"未打开服务端文件 " + serverFile().string() + "：桌面没有能打开它的程序",
        "未打开客户端文件 " + clientFile().string() + "：桌面没有能打开它的程序"}},
      {"",
       folder + "/missing.yml",
       "Open",
       {"未打开服务端文件 " + folder + "/missing.yml：文件不存在", "未打开客户端文件：路径为空"}},
      {clientFile(), serverFile(), "Open", {}},
  };
  for (const Case& test : cases) {
    tool->window().noticeBubble()->Dismiss();
    QDesktopServices::setUrlHandler("file", &recorder, test.handler);
    Set(&FormValues::clientFilePath, test.client);
    Set(&FormValues::serverFilePath, test.server);
    Click(c::kOpenFilesButton);
    ServeUntil([&] { return Notices().size() >= static_cast<int>(test.said.size()); });
    const QStringList notices = Notices();
    ASSERT_EQ(notices.size(), static_cast<int>(test.said.size())) << test.client;
    for (size_t i = 0; i < test.said.size(); ++i) {
      EXPECT_TRUE(notices[static_cast<int>(i)].startsWith(QString::fromStdString(test.said[i])))
          << notices[static_cast<int>(i)].toStdString();
    }
  }
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(recorder.opened.size(), 2);  // the last case's two files
}

}  // namespace
}  // namespace itemsmith
