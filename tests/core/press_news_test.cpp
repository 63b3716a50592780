// What a press and an undo tell their caller besides notices: the identifier and the
// paths a written pair went to, and the identifier box before and after it, so that the
// window can say what was written and put the box back on undo.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/written_pair.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

const std::string kServerHead = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n";

struct Told {
  std::mutex mutex;
  int calls = 0;
  CodePageText itemId;
  std::optional<LastWrite> write;
};

FormValues SteppingForm(const TempFolder& temp) {
  FormValues values = DefaultFormValues();
  values.clientFilePath = temp.path + "/itemInfo_Sak.lub";
  values.serverFilePath = temp.path + "/item_db.yml";
  values.autoIncrement = true;
  values.idStep = "2";
  return values;
}

// One press, waited for.
void Press(const FormValues& values, LastWriteLog& log, NoticeRecorder& notices, Told& told) {
  TargetChecks checks;
  EntryWriter writer(notices, &log);
  PressInsert(values, writer, checks, notices,
              [&told](const CodePageText& itemId, const LastWrite& write) {
                std::lock_guard lock(told.mutex);
                ++told.calls;
                told.itemId = itemId;
                told.write = write;
              });
  writer.Drain();
}

TEST(PressNews, AWrittenPressTellsItsIdentifierPathsAndTheBoxBeforeAndAfter) {
  TempFolder temp;
  const FormValues values = SteppingForm(temp);
  WriteFile(values.clientFilePath, "");
  WriteFile(values.serverFilePath, kServerHead);
  LastWriteLog log;
  NoticeRecorder notices;
  Told told;
  Press(values, log, notices, told);
  ASSERT_EQ(told.calls, 1) << (notices.notices().empty() ? "" : notices.notices().back());
  EXPECT_EQ(told.itemId, "2000003");
  ASSERT_TRUE(told.write && told.write->client && told.write->server);
  EXPECT_EQ(told.write->itemIdBefore, "2000001");
  EXPECT_EQ(told.write->itemIdAfter, "2000003");
  EXPECT_EQ(WrittenPairText(told.itemId, *told.write, ReasonPlace::kBelow),
            "已写入 道具ID 2000003：客户端 " + values.clientFilePath + "，服务端 " +
                values.serverFilePath);

  // The undo hands the write it took back to the listener, box values included.
  std::optional<LastWrite> undone;
  int undos = 0;
  log.SetUndoListener([&](const Status&, const std::optional<LastWrite>& write) {
    ++undos;
    undone = write;
  });
  EXPECT_TRUE(log.UndoLast().ok());
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->itemIdBefore, "2000001");
  // Nothing left to undo: the listener hears the refusal, with no write.
  EXPECT_FALSE(log.UndoLast().ok());
  EXPECT_EQ(undos, 2);
  EXPECT_FALSE(undone);
}

TEST(PressNews, TheClientFileNotWrittenIsSaidWhereItsReasonStands) {
  TempFolder temp;
  const FormValues values = SteppingForm(temp);
  WriteFile(values.serverFilePath, kServerHead);  // no client file
  LastWriteLog log;
  NoticeRecorder notices;
  Told told;
  Press(values, log, notices, told);
  ASSERT_EQ(told.calls, 1);
  ASSERT_TRUE(told.write);
  EXPECT_FALSE(told.write->client);
  EXPECT_EQ(
      WrittenPairText(told.itemId, *told.write, ReasonPlace::kBelow),
      "已写入 道具ID 2000003：服务端 " + values.serverFilePath + "（客户端文件未写入，原因见下）");
}

TEST(PressNews, ABatchKeepsTheBoxBeforeItAndItsLastIdentifier) {
  TempFolder temp;
  const FormValues values = SteppingForm(temp);
  WriteFile(values.clientFilePath, "");
  WriteFile(values.serverFilePath, kServerHead);
  LastWriteLog log;
  const std::string lines = "A--1--a\r\nB--2--b\r\nC--3--c\r\n";
  Result<BatchSummary> written = WriteBatch(PlanBatch(values, lines, {}), {}, {}, &log);
  ASSERT_TRUE(written.ok()) << written.status.message();
  ASSERT_TRUE(log.Last());
  EXPECT_TRUE(log.Last()->batch);
  EXPECT_EQ(log.Last()->itemIdBefore, "2000001");
  EXPECT_EQ(log.Last()->itemIdAfter, "2000007");  // three steps of 2
}

TEST(PressNews, ARefusedPressTellsNothing) {
  TempFolder temp;
  const FormValues values = SteppingForm(temp);  // neither file exists
  LastWriteLog log;
  NoticeRecorder notices;
  Told told;
  Press(values, log, notices, told);
  EXPECT_EQ(told.calls, 0);
  EXPECT_FALSE(notices.notices().empty());
}

}  // namespace
}  // namespace itemsmith
