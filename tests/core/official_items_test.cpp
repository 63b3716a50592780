// Presses and batches into a server's import file, held against the items the server
// loads beside it: taken identifiers and names are refused with the file, the line and
// the item; replacing is allowed only by the settings, and then said.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/server_tree.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One running tool pressing "insert" into the tree's import file.
struct Press {
  explicit Press(ServerTree& tree) : tree(tree), form(tree.Form()) {}
  // The notices of one press (UTF-8); whether it wrote the server file.
  std::vector<std::string> Insert(const char* itemId) {
    form.itemId = CodePageText(itemId);
    const std::string before = ReadFile(tree.server);
    const size_t known = notices.notices().size();
    (void)PressInsert(form, writer, checks, notices);
    writer.Drain();
    wrote = ReadFile(tree.server) != before;
    std::vector<std::string> said;
    for (size_t i = known; i < notices.notices().size(); ++i) {
      said.push_back(notices.notices()[i]);
    }
    return said;
  }

  ServerTree& tree;
  FormValues form;
  NoticeRecorder notices;
  TargetChecks checks;
  EntryWriter writer{notices};
  bool wrote = false;
};

TEST(OfficialItems, PressRefusesTheServersIdentifiersAndNames) {
  ServerTree tree;
  const std::string usable = tree.Path("db/re/item_db_usable.yml");
  const std::string equip = tree.Path("db/re/item_db_equip.yml");
  const struct {
    const char* itemId;
    std::vector<std::string> said;
  } cases[] = {
      // 5010 and 5011 are the server's, 5012 is free.
      {"5010",
       {"物品ID 5010 已由服务器数据库定义：" + usable + " 第 12 行",
        "AegisName: Apple_Cap，Name: Apple Cap", "下一个可用的物品ID 是 5012",
        "--replace-official"}},
      // Our name qv700 is item 77's, in capitals: the server would skip the entry.
      {"700",
       {"内部名 qv700 已被服务器数据库里的物品 77 使用：" + equip + " 第 9 行", "服务器会跳过",
        "下一个可用的物品ID 是 701"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.itemId);
    Press press(tree);
    const std::vector<std::string> said = press.Insert(c.itemId);
    EXPECT_FALSE(press.wrote);
    ASSERT_EQ(said.size(), 1u);
    for (const std::string& part : c.said) EXPECT_TRUE(Contains(said[0], part)) << said[0];
  }
}

// A duplicate in the target file names a next identifier that the server does not hold.
TEST(OfficialItems, NextFreeIdentifierSkipsTheServersItems) {
  ServerTree tree;
  WriteFile(tree.server, "Body:\r\n  - Id: 5009\r\n    AegisName: Mine\r\n");
  Press press(tree);
  const std::vector<std::string> said = press.Insert("5009");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], tree.server + " 第 2 行")) << said[0];
  EXPECT_TRUE(Contains(said[0], "下一个可用的物品ID 是 5012")) << said[0];
}

TEST(OfficialItems, SettingAllowsReplacingAndNamesTheReplacedItem) {
  ServerTree tree;
  Press press(tree);
  press.form.settings.replaceOfficialItems = true;
  std::vector<std::string> said = press.Insert("5010");
  EXPECT_TRUE(press.wrote);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "物品ID 5010 将替换服务器数据库里的物品：" +
                                    tree.Path("db/re/item_db_usable.yml") +
                                    " 第 12 行（AegisName: Apple_Cap，Name: Apple Cap）"))
      << said[0];
  // A name the server uses for another item is still refused: it would not load.
  said = press.Insert("700");
  EXPECT_FALSE(press.wrote);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], "服务器会跳过")) << said[0];
}

TEST(OfficialItems, EditionChoosesTheFilesAndOutsideATreeChecksAsBefore) {
  ServerTree tree;
  {
    Press press(tree);
    press.form.settings.edition = ServerEdition::kPreRenewal;
    const std::vector<std::string> said = press.Insert("9001");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(Contains(said[0], tree.Path("db/pre-re/item_db.yml") + " 第 5 行")) << said[0];
    EXPECT_TRUE(press.Insert("5010").empty());  // a renewal item only
    EXPECT_TRUE(press.wrote);
  }
  // The same identifier into a file outside the tree is written without a word.
  const std::string outside = tree.Path("item_db.yml");
  WriteFile(outside, "Body:\r\n");
  Press press(tree);
  press.form.serverFilePath = outside;
  press.form.itemId = "5011";
  const FormValues values = press.form;
  EXPECT_TRUE(press.Insert("5011").empty());
  EXPECT_EQ(ReadFile(outside), "Body:\r\n" + BuildServerEntry(values).bytes());
  // Unless the settings name the server's db folder.
  press.form.settings.serverDatabaseFolder = tree.Path("db");
  const std::vector<std::string> said = press.Insert("1201");
  EXPECT_FALSE(press.wrote);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], tree.Path("db/re/item_db_equip.yml") + " 第 6 行")) << said[0];
}

TEST(OfficialItems, UnreadableServerFileIsToldAndTheCheckGoesOn) {
  ServerTree tree;
  fs::remove(tree.Path("db/re/item_db_equip.yml"));
  Press press(tree);
  std::vector<std::string> said = press.Insert("700");  // the missing file's name for it
  EXPECT_TRUE(press.wrote);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(Contains(said[0], tree.Path("db/re/item_db_equip.yml"))) << said[0];
  said = press.Insert("5010");
  EXPECT_FALSE(press.wrote);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(Contains(said[1], "第 12 行")) << said[1];
}

std::string BatchLines(int count) {
  std::string lines;
  for (int k = 1; k <= count; ++k) lines += "Cap_" + std::to_string(k) + "--1--c\r\n";
  return lines;
}

TEST(OfficialItems, BatchRowsOnTheServersItemsAreRefusedWithRowAndFile) {
  ServerTree tree;
  TargetChecks shared;
  FormValues form = tree.Form();
  form.autoIncrement = true;
  form.idStep = "1";
  form.itemId = "5007";  // stepped once for row 1: rows 1-4 are 5008 to 5011
  const BatchPlan plan = PlanBatch(form, BatchLines(4), StandardBatchChecks(shared));
  const std::string message = plan.status.message();
  EXPECT_EQ(plan.status.code(), make_error_code(ToolError::kDuplicate));
  const std::string usable = tree.Path("db/re/item_db_usable.yml");
  EXPECT_TRUE(
      Contains(message, "第 3 行：道具ID 5010 已由服务器数据库定义：" + usable + " 第 12 行"))
      << message;
  EXPECT_TRUE(
      Contains(message, "第 4 行：道具ID 5011 已由服务器数据库定义：" + usable + " 第 15 行"))
      << message;
  EXPECT_FALSE(Contains(message, "第 2 行")) << message;
  EXPECT_EQ(plan.rows[2].state, BatchRowState::kDuplicate);
  EXPECT_EQ(plan.rows[1].state, BatchRowState::kOk);

  // Allowed to replace: written, and the notice names each replaced item by row.
  form.settings.replaceOfficialItems = true;
  const BatchPlan allowed = PlanBatch(form, BatchLines(4), StandardBatchChecks(shared));
  ASSERT_TRUE(allowed.status.ok()) << allowed.status.message();
  const std::string notices = BatchNotices(allowed);
  EXPECT_TRUE(
      Contains(notices, "这批会替换服务器数据库里的 2 个物品：第 3 行替换 " + usable +
                            " 第 12 行（AegisName: Apple_Cap，Name: Apple Cap）；第 4 行替换"))
      << notices;
  const Result<BatchSummary> written = WriteBatch(allowed);
  ASSERT_TRUE(written.ok()) << written.status.message();
  EXPECT_EQ(written.value.written, 4u);
}

}  // namespace
}  // namespace itemsmith
