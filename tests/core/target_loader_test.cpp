// A press and a batch into a real-shaped client table: the records spell their name
// keys as the table's loader reads them, and the loader, run as the client runs it, sees
// every new item's names; a record it would not see is refused before anything is written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "platform/code_page.h"
#include "support/client_loader_text.h"
#include "support/notice_recorder.h"
#include "support/target_files.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

// A closed table whose record and loader use the name keys the client reads.
std::string RealTable() {
  return "tbl = {\r\n\t[501] = {\r\n\t\tunidentifiedDisplayName = \"Apple\",\r\n"
         "\t\tidentifiedDisplayName = \"Apple\",\r\n\t}\r\n}\r\n\r\n" +
         ClientLoaderText();
}

const char* kServer = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n";

std::vector<std::string> Press(const FormValues& form) {
  NoticeRecorder notices;
  TargetChecks checks;
  {
    EntryWriter writer(notices, nullptr);
    PressInsert(form, writer, checks, notices);
    writer.Drain();
  }
  return notices.notices();
}

TEST(TargetLoader, APressFollowsTheTablesSpellingAndItsLoaderSeesTheNames) {
  TargetFiles files(RealTable(), kServer);
  FormValues form = files.Form();
  form.itemId = "700";
  const std::vector<std::string> said = Press(form);
  EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said[0]);
  const std::string client = files.Client();
  EXPECT_NE(client.find("[700] = {\r\n\t\tunidentifiedDisplayName = "), std::string::npos);
  EXPECT_EQ(client.find("DiSPlayName"), std::string::npos);
  // The loader after the table is kept as it was.
  EXPECT_TRUE(client.ends_with(ClientLoaderText()));
}

TEST(TargetLoader, ARecordTheLoaderWouldReadAsNilIsRefused) {
  TargetFiles files(RealTable(), kServer);
  const std::string before = files.Client();
  FormValues form = files.Form();
  form.itemId = "700";
  form.settings.clientKeys = ClientKeySpelling::kFormSpelling;  // forced, against the file
  const std::vector<std::string> said = Press(form);
  ASSERT_EQ(said.size(), 1u);
  const std::string message = said[0];
  EXPECT_NE(message.find("物品 700"), std::string::npos) << message;
  EXPECT_NE(message.find("nil"), std::string::npos) << message;
  EXPECT_EQ(files.Client(), before);
  EXPECT_EQ(files.Server(), kServer);
}

// A loader that calls a function of another client file cannot be judged: the press
// writes, and says its record was not read back.
TEST(TargetLoader, ALoaderTheToolCannotRunIsNoticeNotRefusal) {
  std::string table = RealTable();
  table.insert(table.find("\t\tif not result then"), "\t\tAddItemLink(ItemID)\r\n");
  TargetFiles files(table, kServer);
  FormValues form = files.Form();
  form.itemId = "700";
  const std::vector<std::string> said = Press(form);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("本工具不认识的函数"), std::string::npos) << said[0];
  EXPECT_NE(files.Client().find("[700] = {"), std::string::npos);
}

TEST(TargetLoader, ABatchFollowsTheSpellingAndIsRefusedAtTheRowTheLoaderRejects) {
  TargetFiles files(RealTable(), kServer);
  FormValues form = files.Form();
  form.autoIncrement = true;
  form.idStep = "1";
  TargetChecks shared;
  const BatchPlan plan =
      PlanBatch(form, std::string("a--1--x\r\nb--2--y\r\n"), StandardBatchChecks(shared));
  ASSERT_TRUE(plan.status.ok()) << plan.status.message();
  ASSERT_TRUE(WriteBatch(plan).ok());
  const std::string client = files.Client();
  EXPECT_NE(client.find("[2000003] = {\r\n\t\tunidentifiedDisplayName = \"y\""), std::string::npos)
      << client;
  EXPECT_EQ(client.find("DiSPlayName"), std::string::npos);

  form.settings.clientKeys = ClientKeySpelling::kFormSpelling;
  form.itemId = "2000010";
  const BatchPlan refused =
      PlanBatch(form, std::string("c--3--z\r\n"), StandardBatchChecks(shared));
  ASSERT_FALSE(refused.status.ok());
  EXPECT_NE(refused.status.message().find("物品 2000011"), std::string::npos)
      << refused.status.message();
}

}  // namespace
}  // namespace itemsmith
