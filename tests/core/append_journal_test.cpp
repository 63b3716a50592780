// The batch's journal: its text, taking back a batch cut short at the next start, and
// the write pass that keeps it.

#include "entries/append_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_write.h"
#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/journal_recovery.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/running_process.h"
#include "support/journal_files.h"
#include "support/running_copy.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/startup.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// What a test writes by hand where a journal of the state folder goes.
std::string HandJournal(const std::string& folder) { return folder + "/journal-00000000000000aa"; }

TEST(AppendJournal, TextReadsBackAndBrokenTextIsRefused) {
  const std::vector<JournalFile> files = {
      {"/srv/道具/\U0001F3A9.lub", 10, 20, true, 2049, 131},
      {"/srv/a b/item_db.yml", 0, 18446744073709551615ull, true, 18446744073709551615ull, 0}};
  Result<std::string> text = JournalText({4242, files});
  ASSERT_TRUE(text.ok());
  Result<Journal> back = ParseJournal(text.value);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value.pid, 4242);
  ASSERT_EQ(back.value.files.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.value.files[i].path, files[i].path);
    EXPECT_EQ(back.value.files[i].sizeBefore, files[i].sizeBefore);
    EXPECT_EQ(back.value.files[i].byteCount, files[i].byteCount);
    EXPECT_TRUE(back.value.files[i].identified);
    EXPECT_EQ(back.value.files[i].device, files[i].device);
    EXPECT_EQ(back.value.files[i].inode, files[i].inode);
  }
  const std::string whole = text.value;
  const std::string broken[] = {
      "",
      whole.substr(0, whole.size() - 4),  // no end line
      whole.substr(0, whole.size() - 1),
      "itemsmith batch journal 4\npid 1\nend\n",
      "itemsmith batch journal 1\nend\n",  // no process
      "itemsmith batch journal 1\npid x\nend\n",
      "itemsmith batch journal 1\npid 1\n10 20\nend\n",
      "itemsmith batch journal 1\npid 1\nx 20 /a\nend\n",
      "itemsmith batch journal 1\npid 1\n10 -1 /a\nend\n",
      "itemsmith batch journal 1\npid 1\n10 20 \nend\n",
      "itemsmith batch journal 1\npid 1\n99999999999999999999 1 /a\nend\n",
      "itemsmith batch journal 2\npid 1\n10 20 /a\nend\n",  // no identity
      "itemsmith batch journal 2\npid 1\n1 x 10 20 /a\nend\n",
      whole + "junk",
  };
  for (const std::string& text : broken) EXPECT_FALSE(ParseJournal(text).ok()) << text;
  EXPECT_FALSE(JournalText({1, {{"/a\nb", 0, 1, true}}}).ok());
  EXPECT_FALSE(JournalText({1, {{"/a", 0, 1}}}).ok());  // a file without its identity
  EXPECT_TRUE(ParseJournal("itemsmith batch journal 2\npid 1\nend\n").ok());
  // The old place's journals carry no identities and still parse.
  Result<Journal> old = ParseJournal("itemsmith batch journal 1\npid 7\n10 20 c.lub\nend\n");
  ASSERT_TRUE(old.ok());
  ASSERT_EQ(old.value.files.size(), 1u);
  EXPECT_EQ(old.value.files[0].path, "c.lub");
  EXPECT_FALSE(old.value.files[0].identified);
}

// One recorded file as a crash may have left it, and what the start makes of it.
struct RecoveryCase {
  const char* name;
  size_t after;          // the file's size at the start (bytes of "old" + batch)
  bool cut;              // cut back to the old content
  const char* saysUtf8;  // a piece of the notice
};

TEST(AppendJournal, StartCutsBackOnlyWhatTheBatchCanHaveWritten) {
  const std::string old = "tbl = {\r\n";  // 9 bytes before the batch
  const std::string batch = std::string(40, 'e');
  const RecoveryCase cases[] = {
      {"nothing written", 9, false, "没有写入任何内容"},
      {"part of an entry", 10, true, "已去掉"},
      {"most of the batch", 30, true, "已去掉中断的写入留下的 21 字节"},
      // Killed after the append but before the journal went, or its removal failed:
      // the write is complete and stays.
      {"whole batch, journal not yet removed", 49, false, "这次写入已完整"},
      {"more than the batch: someone appended", 50, false, "未改动"},
      {"shorter than before: someone edited", 5, false, "未改动"},
  };
  for (const RecoveryCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    TempFolder folder;
    const std::string file = folder.path + "/item_db.yml";
    const std::string content = (old + batch + "ZZ").substr(0, rc.after);
    WriteFile(file, content);
    ASSERT_TRUE(WriteAppendJournal(folder.path, {Recorded(file, old.size(), batch.size())}).ok());
    const std::string notice = RecoverAppendJournals(folder.path);
    EXPECT_NE(notice.find(rc.saysUtf8), std::string::npos) << notice;
    EXPECT_NE(notice.find(file), std::string::npos) << notice;  // says where
    EXPECT_EQ(ReadFile(file), rc.cut ? old : content);
    EXPECT_TRUE(AppendJournalsIn(folder.path).empty());
    EXPECT_TRUE(RecoverAppendJournals(folder.path).empty());  // acted on once
  }
}

// Two files of one write, as a crash or a journal left behind may find them.
struct PairCase {
  const char* name;
  size_t client;  // sizes at the start (bytes of old content + of the write)
  size_t server;
  bool cutClient;
  bool cutServer;
};

TEST(AppendJournal, AWholeAppendIsCutOnlyWhenItsPartnerShowsTheWriteStopped) {
  const std::string oldClient = "tbl = {\r\n";  // 9 bytes, then 30 of the write
  const std::string oldServer = "Body:\r\n";    // 7 bytes, then 50 of the write
  const std::string clientWrite(30, 'c');
  const std::string serverWrite(50, 's');
  const PairCase cases[] = {
      {"both whole: complete, journal left behind", 39, 57, false, false},
      {"client whole, server untouched: killed between", 39, 7, true, false},
      {"client whole, server part: killed in the server append", 39, 20, true, true},
      {"client part, server untouched", 20, 7, true, false},
      // Whether the write ended cannot be told once another program wrote to a file.
      {"client whole, server grown by another program", 39, 60, false, false},
      {"client whole, nothing asked of the server", 39, 7, false, false},
  };
  for (const PairCase& pc : cases) {
    SCOPED_TRACE(pc.name);
    TempFolder folder;
    const std::string client = folder.path + "/itemInfo_Sak.lub";
    const std::string server = folder.path + "/item_db.yml";
    const std::string clientNow = (oldClient + clientWrite).substr(0, pc.client);
    const std::string serverNow = (oldServer + serverWrite + "ZZZ").substr(0, pc.server);
    WriteFile(client, clientNow);
    WriteFile(server, serverNow);
    const bool serverAsked = std::string(pc.name).find("nothing asked") == std::string::npos;
    ASSERT_TRUE(WriteAppendJournal(folder.path,
                                   {Recorded(client, oldClient.size(), clientWrite.size()),
                                    Recorded(server, oldServer.size(), serverAsked ? 50u : 0u)})
                    .ok());
    const std::string notice = RecoverAppendJournals(folder.path);
    EXPECT_EQ(ReadFile(client), pc.cutClient ? oldClient : clientNow) << notice;
    EXPECT_EQ(ReadFile(server), pc.cutServer ? oldServer : serverNow) << notice;
    EXPECT_TRUE(AppendJournalsIn(folder.path).empty());
  }
}

TEST(AppendJournal, FilesThatCannotBeCutAreLeftAloneAndNamed) {
  TempFolder folder;
  const std::string missing = folder.path + "/gone.lub";
  const std::string directory = folder.path + "/dir.yml";
  const std::string good = folder.path + "/item_db.yml";
  fs::create_directory(directory);
  WriteFile(good, "old+part");
  ASSERT_TRUE(WriteAppendJournal(folder.path, {Recorded(missing, 0, 5), Recorded(directory, 0, 5),
                                               Recorded(good, 3, 10)})
                  .ok());
  const std::string notice = RecoverAppendJournals(folder.path);
  EXPECT_NE(notice.find(missing + ": 无法打开"), std::string::npos) << notice;
  EXPECT_NE(notice.find(directory), std::string::npos) << notice;
  EXPECT_EQ(ReadFile(good), "old");  // the others do not stop it
  EXPECT_TRUE(fs::is_directory(directory));

  // A journal that is not whole names itself and touches nothing.
  const std::string journal = HandJournal(folder.path);
  WriteFile(journal, "itemsmith batch journal 1\npid 1\n3 10 " + good);
  WriteFile(good, "old+part");
  const std::string broken = RecoverAppendJournals(folder.path);
  EXPECT_NE(broken.find("格式不对"), std::string::npos) << broken;
  EXPECT_NE(broken.find(journal), std::string::npos) << broken;
  EXPECT_EQ(ReadFile(good), "old+part");
  EXPECT_FALSE(fs::exists(journal));

  // The journal of another copy of the program that is still running (a child of this
  // one stands in for it) is its own business: nothing is cut and the journal stays.
  const RunningCopy copy;
  WriteFile(good, "old+part");
  const std::string running =
      "itemsmith batch journal 1\npid " + std::to_string(copy.pid) + "\n3 10 " + good + "\nend\n";
  WriteFile(journal, running);
  EXPECT_NE(RecoverAppendJournals(folder.path).find("正在写入"), std::string::npos);
  EXPECT_EQ(ReadFile(good), "old+part");
  EXPECT_EQ(ReadFile(journal), running);

  // An id that another program holds now (after a restart, say) is not a running copy:
  // the journal is stale and acted on.
  const std::string stale = "itemsmith batch journal 1\npid 1\n3 10 " + good + "\nend\n";
  ASSERT_NE(ProcessName(1), ProcessName(CurrentProcessId()));
  WriteFile(journal, stale);
  EXPECT_NE(RecoverAppendJournals(folder.path).find("上次的写入没有完成"), std::string::npos);
  EXPECT_EQ(ReadFile(good), "old");
  EXPECT_FALSE(fs::exists(journal));
}

// Two target files and a form naming them, with three lines for a batch.
struct BatchFolder : TargetFiles {
  BatchFolder() { form.autoIncrement = true; }
  // The journal of this pair, in the temporary folder standing in for the state folder,
  // named as the write names it: by the files' canonical paths (on Windows the system's
  // spelling, with "\\").
  std::string journal() const {
    return AppendJournalPath(temp.path, {Recorded(CanonicalPath(client).value_or(client), 0, 0),
                                         Recorded(CanonicalPath(server).value_or(server), 0, 0)});
  }

  FormValues form = Form();
  const std::string lines = "A--1--a\r\nB--2--b\r\nC--3--c\r\n";
};

TEST(AppendJournal, BatchRemovesItsJournalAndRefusesWithoutOne) {
  BatchFolder done;
  Result<BatchSummary> written =
      WriteBatch(PlanBatch(done.form, done.lines, {}), {}, {}, nullptr, done.temp.path);
  ASSERT_TRUE(written.ok()) << written.status.message();
  EXPECT_FALSE(fs::exists(done.journal()));
  // The journal's byte counts are those of the write: the plan counted what was written.
  BatchFolder plain;
  ASSERT_TRUE(WriteBatch(PlanBatch(plain.form, plain.lines, {})).ok());
  EXPECT_EQ(ReadFile(done.client), ReadFile(plain.client));
  EXPECT_EQ(ReadFile(done.server), ReadFile(plain.server));

  // Where the journal cannot be written the batch writes nothing and says where.
  BatchFolder blocked;
  fs::create_directories(blocked.journal() + "/inside");
  written =
      WriteBatch(PlanBatch(blocked.form, blocked.lines, {}), {}, {}, nullptr, blocked.temp.path);
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.status.message().find(blocked.journal()), std::string::npos);
  EXPECT_EQ(ReadFile(blocked.client), "tbl = {\r\n");
  EXPECT_EQ(ReadFile(blocked.server), "Body:\r\n");
}

TEST(AppendJournal, CountsMatchTheWriteWhenThePlanDidNotBuild) {
  BatchFolder folder;
  PlanOptions options;
  options.buildEntries = false;  // the write pass must count for itself
  const BatchPlan plan = PlanBatch(folder.form, folder.lines, {}, options);
  ASSERT_TRUE(plan.status.ok());
  ASSERT_FALSE(plan.entryBytesCounted);
  Result<BatchSummary> written = WriteBatch(plan, {}, {}, nullptr, folder.temp.path);
  ASSERT_TRUE(written.ok());
  const BatchSummary& summary = written.value;
  // Write it again under a journal of those counts, as if its removal had failed: the
  // start finds both appends whole (the counts are exact) and keeps them.
  const std::string clientOnce = ReadFile(folder.client);
  const std::string serverOnce = ReadFile(folder.server);
  const std::vector<JournalFile> journal = {
      Recorded(folder.client, clientOnce.size(), summary.clientBytes),
      Recorded(folder.server, serverOnce.size(), summary.serverBytes)};
  ASSERT_TRUE(WriteAppendJournal(folder.temp.path, journal).ok());
  ASSERT_TRUE(WriteBatch(plan).ok());
  const std::string clientTwice = ReadFile(folder.client);
  const std::string serverTwice = ReadFile(folder.server);
  EXPECT_FALSE(RecoverInterruptedWrites(folder.temp.path, folder.temp.path).empty());
  EXPECT_EQ(ReadFile(folder.client), clientTwice);
  EXPECT_EQ(ReadFile(folder.server), serverTwice);

  // The same write cut short in the server append: the start takes back exactly the
  // second batch in both files.
  ASSERT_TRUE(WriteAppendJournal(folder.temp.path, journal).ok());
  fs::resize_file(folder.server, serverTwice.size() - 3);
  EXPECT_FALSE(RecoverInterruptedWrites(folder.temp.path, folder.temp.path).empty());
  EXPECT_EQ(ReadFile(folder.client), clientOnce);
  EXPECT_EQ(ReadFile(folder.server), serverOnce);
}

TEST(AppendJournal, AJournalThatCannotBeRemovedLeavesAWrittenBatchASuccess) {
  BatchFolder folder;
  const std::string journal = folder.journal();
  // Just before the server's last chunk goes out, a folder takes the journal's place,
  // so removing it afterwards fails.
  const BatchProgress blockRemoval = [&](BatchStage stage, std::uint64_t done,
                                         std::uint64_t total) {
    if (stage != BatchStage::kWritingServer || done != total || !fs::is_regular_file(journal)) {
      return;
    }
    fs::remove(journal);
    fs::create_directories(journal + "/inside");
  };
  const std::string clientBefore = ReadFile(folder.client);
  const std::string serverBefore = ReadFile(folder.server);
  LastWriteLog log;
  Result<BatchSummary> written = WriteBatch(PlanBatch(folder.form, folder.lines, {}), blockRemoval,
                                            {}, &log, folder.temp.path);
  ASSERT_TRUE(written.ok()) << written.status.message();
  EXPECT_EQ(written.value.written, 3u);
  EXPECT_NE(written.value.notices.find(journal), std::string::npos) << written.value.notices;
  EXPECT_NE(SummaryText(written.value).find(journal), std::string::npos);
  BatchFolder plain;
  ASSERT_TRUE(WriteBatch(PlanBatch(plain.form, plain.lines, {})).ok());
  EXPECT_EQ(ReadFile(folder.client), ReadFile(plain.client));
  EXPECT_EQ(ReadFile(folder.server), ReadFile(plain.server));
  // Recorded as written: it can be undone.
  EXPECT_TRUE(log.UndoLast().ok());
  EXPECT_EQ(ReadFile(folder.client), clientBefore);
  EXPECT_EQ(ReadFile(folder.server), serverBefore);
}

TEST(AppendJournal, WindowStartAndCommandLineBatchActOnAJournal) {
  // The window's start: journal acted on, stray temporaries of a save removed, the
  // user told once.
  BatchFolder folder;
  WriteFile(folder.client, "tbl = {\r\nhalf an ent");
  ASSERT_TRUE(WriteAppendJournal(folder.temp.path, {Recorded(folder.client, 9, 100)}).ok());
  const std::string stray = ConfigurationPath(folder.temp.path) + ".tmp-" +
                            std::to_string(0x7ffffffe) + "-0";  // no such process
  WriteFile(stray, std::string(1000, 'x'));
  const Startup startup = PrepareStartup(DefaultFormValues(), folder.temp.path, folder.temp.path);
  EXPECT_EQ(ReadFile(folder.client), "tbl = {\r\n");
  EXPECT_FALSE(fs::exists(stray));
  ASSERT_EQ(startup.notices.size(), 1u);
  EXPECT_NE(startup.notices[0].find("上次的写入没有完成"), std::string::npos);

  // The command line's batch, with the journal in the state folder it is given.
  ASSERT_TRUE(SaveConfiguration(folder.Form(), ConfigurationPath(folder.temp.path)).ok());
  WriteFile(folder.client, "");
  WriteFile(folder.server, "  - Id: 5");
  ASSERT_TRUE(WriteAppendJournal(folder.temp.path, {Recorded(folder.server, 0, 50)}).ok());
  const std::string linesPath = folder.temp.path + "/lines.txt";
  WriteFile(linesPath, "A--1--a\r\n");
  const std::string config = ConfigurationPath(folder.temp.path);
  const char* argv[] = {"itemsmith",    "batch",   "--config",
                        config.c_str(), "--lines", linesPath.c_str()};
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(6, argv, out, err, folder.temp.path), kExitDone) << err.str();
  EXPECT_NE(err.str().find("上次的写入没有完成"), std::string::npos) << err.str();
  EXPECT_FALSE(ReadFile(folder.server).empty());
  EXPECT_EQ(ReadFile(folder.server).find("Id: 5"), std::string::npos);  // the cut happened
  EXPECT_TRUE(AppendJournalsIn(folder.temp.path).empty());
}

}  // namespace
}  // namespace itemsmith
