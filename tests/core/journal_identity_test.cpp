// The journal names its files by canonical path and identity and lives per pair in the
// user's state folder: a batch killed at an injected point (SIGKILL in a child, just
// before its server append) is taken back at a next start made from another folder,
// beside other pairs' journals, and never at the cost of a file that is not the one
// written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_write.h"
#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/journal_recovery.h"
#include "platform/code_page.h"
#include "support/journal_files.h"
#include "support/running_copy.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/startup.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLines = "A--1--a\r\nB--2--b\r\nC--3--c\r\n";

// Runs `work` in a child process, which `work` kills with SIGKILL; answers once it is
// gone.
void KilledInChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    ::_exit(3);  // the kill never came
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
}

// A batch of `form` killed just before its server append: the client file holds the
// whole batch, the server file nothing of it, and the journal in `state` says so.
void BatchKilledBeforeServer(FormValues form, const std::string& state) {
  form.autoIncrement = true;
  const BatchPlan plan = PlanBatch(form, kLines, {});
  ASSERT_TRUE(plan.status.ok()) << plan.status.message();
  KilledInChild([&] {
    const BatchProgress kill = [](BatchStage stage, std::uint64_t, std::uint64_t) {
      if (stage == BatchStage::kWritingServer) ::raise(SIGKILL);
    };
    (void)WriteBatch(plan, kill, {}, nullptr, state);
  });
}

TEST(JournalIdentity, OnePairFindsOneJournalHoweverItIsNamed) {
  CurrentFolderGuard guard;
  TargetFiles pair;
  TargetFiles other;
  const std::string link = pair.temp.path + "/link.lub";
  fs::create_symlink(pair.client, link);
  fs::create_directory(pair.temp.path + "/sub");
  fs::current_path(pair.temp.path);
  const std::vector<JournalFile> typed = JournalFor({{pair.client, 5}, {pair.server, 6}});
  const std::vector<JournalFile> ways[] = {
      JournalFor({{"itemInfo_Sak.lub", 5}, {"item_db.yml", 6}}),
      JournalFor({{"./sub/../link.lub", 5}, {"item_db.yml", 6}}),
  };
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].path, pair.client);
  EXPECT_TRUE(typed[0].identified);
  for (const std::vector<JournalFile>& files : ways) {
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, pair.client);
    EXPECT_EQ(files[0].inode, typed[0].inode);
    EXPECT_EQ(AppendJournalPath("/s", files), AppendJournalPath("/s", typed));
  }
  const std::string name = fs::path(AppendJournalPath("/s", typed)).filename().string();
  EXPECT_TRUE(IsAppendJournalName(name)) << name;
  EXPECT_NE(AppendJournalPath("/s", JournalFor({{other.client, 5}, {other.server, 6}})),
            AppendJournalPath("/s", typed));
  // A path that cannot be resolved is not recorded: its append fails by itself.
  EXPECT_EQ(JournalFor({{"missing/c.lub", 5}, {"item_db.yml", 6}}).size(), 1u);
}

TEST(JournalIdentity, NextStartInAnotherFolderTakesBackOnlyTheTornWrite) {
  CurrentFolderGuard guard;
  TargetFiles written;
  TempFolder elsewhere;
  TempFolder state;
  // The other folder holds files of the same names whose sizes lie in the append's range.
  const std::string unrelatedClient = std::string(kClientStart) + "unrelated";
  const std::string unrelatedServer = std::string(kServerStart) + "unrelated";
  WriteFile(elsewhere.path + "/c.lub", unrelatedClient);
  WriteFile(elsewhere.path + "/s.yml", unrelatedServer);
  fs::rename(written.client, written.temp.path + "/c.lub");
  fs::rename(written.server, written.temp.path + "/s.yml");
  FormValues form = DefaultFormValues();
  form.clientFilePath = "c.lub";
  form.serverFilePath = "s.yml";
  fs::current_path(written.temp.path);
  BatchKilledBeforeServer(form, state.path);
  ASSERT_GT(ReadFile(written.temp.path + "/c.lub").size(), unrelatedClient.size());

  fs::current_path(elsewhere.path);
  const std::string notice = RecoverInterruptedWrites(elsewhere.path, state.path);
  EXPECT_NE(notice.find(written.temp.path + "/c.lub"), std::string::npos) << notice;
  EXPECT_EQ(ReadFile(elsewhere.path + "/c.lub"), unrelatedClient);
  EXPECT_EQ(ReadFile(elsewhere.path + "/s.yml"), unrelatedServer);
  EXPECT_EQ(ReadFile(written.temp.path + "/c.lub"), kClientStart);
  EXPECT_EQ(ReadFile(written.temp.path + "/s.yml"), kServerStart);
  EXPECT_TRUE(AppendJournalsIn(state.path).empty());
}

TEST(JournalIdentity, PairsSharingAConfigurationKeepJournalsOfTheirOwn) {
  TempFolder program;  // one configuration folder for every run
  TempFolder state;
  TargetFiles first, second, third;
  BatchKilledBeforeServer(first.Form(), state.path);
  const std::vector<NativePath> firstJournal = AppendJournalsIn(state.path);
  ASSERT_EQ(firstJournal.size(), 1u);
  // A run on another pair that completes removes its own journal, not the first's.
  FormValues form = second.Form();
  form.autoIncrement = true;
  ASSERT_TRUE(WriteBatch(PlanBatch(form, kLines, {}), {}, {}, nullptr, state.path).ok());
  EXPECT_EQ(AppendJournalsIn(state.path), firstJournal);
  const std::string secondClient = second.Client();
  const std::string secondServer = second.Server();
  BatchKilledBeforeServer(second.Form(), state.path);
  BatchKilledBeforeServer(third.Form(), state.path);
  ASSERT_EQ(AppendJournalsIn(state.path).size(), 3u);

  // The third run's copy still runs: its journal waits, and each other pair is taken
  // back by its own journal.
  const RunningCopy copy;
  const std::vector<JournalFile> thirdFiles = JournalFor({{third.client, 0}, {third.server, 0}});
  const std::string thirdJournal = AppendJournalPath(state.path, thirdFiles);
  Result<Journal> running = ParseJournal(ReadFile(thirdJournal));
  ASSERT_TRUE(running.ok());
  running.value.pid = copy.pid;
  WriteFile(thirdJournal, JournalText(running.value).value);
  const std::string notice = RecoverInterruptedWrites(program.path, state.path);
  EXPECT_NE(notice.find(first.client), std::string::npos) << notice;
  EXPECT_NE(notice.find("正在写入"), std::string::npos) << notice;
  EXPECT_EQ(first.Client(), kClientStart);
  EXPECT_EQ(first.Server(), kServerStart);
  EXPECT_EQ(second.Client(), secondClient);  // its complete batch stays
  EXPECT_EQ(second.Server(), secondServer);
  EXPECT_GT(third.Client().size(), std::string(kClientStart).size());
  EXPECT_EQ(AppendJournalsIn(state.path), std::vector<NativePath>{thirdJournal});
}

TEST(JournalIdentity, AFileReplacedSinceTheCrashIsLeftAloneAndTheNoticeSaysWhy) {
  TargetFiles files;
  TempFolder state;
  BatchKilledBeforeServer(files.Form(), state.path);
  // Another program puts a file of the same size in its place: only its identity shows
  // that it is not the file the batch wrote.
  const std::string torn = files.Client();
  WriteFile(files.temp.path + "/new.lub", torn);
  fs::rename(files.temp.path + "/new.lub", files.client);
  const std::string notice = RecoverInterruptedWrites(files.temp.path, state.path);
  EXPECT_EQ(files.Client(), torn);
  EXPECT_NE(notice.find(files.client + ": 已不是中断的写入所写的那个文件"), std::string::npos)
      << notice;
  EXPECT_NE(notice.find("设备号或 i 节点号"), std::string::npos) << notice;
  EXPECT_NE(notice.find("请检查"), std::string::npos) << notice;
  EXPECT_EQ(files.Server(), kServerStart);
  EXPECT_TRUE(AppendJournalsIn(state.path).empty());
}

// A journal an older version left next to the configuration, with the paths as typed.
struct OldJournalCase {
  const char* name;
  bool relative;     // the path as typed in a path box, relative to the program folder
  bool commandLine;  // found by a command-line batch instead of the window's start
};

TEST(JournalIdentity, AJournalOfTheOldPlaceIsRecoveredOnce) {
  const OldJournalCase cases[] = {
      {"absolute path, window start", false, false},
      {"relative path, window start", true, false},
      {"absolute path, command-line batch", false, true},
  };
  for (const OldJournalCase& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentFolderGuard guard;
    TargetFiles files;
    TempFolder state;
    const std::string config = ConfigurationPath(files.temp.path);
    ASSERT_TRUE(SaveConfiguration(files.Form(), config).ok());
    fs::current_path(files.temp.path);  // as the window enters its folder
    const std::string old = files.temp.path + "/qv_batch.journal";
    const std::string path = c.relative ? "itemInfo_Sak.lub" : files.client;
    WriteFile(old, "itemsmith batch journal 1\npid 1\n9 100 " + path + "\nend\n");
    WriteFile(files.client, "tbl = {\r\nhalf an ent");
    std::string notice;
    if (c.commandLine) {
      const std::string lines = files.temp.path + "/lines.txt";
      WriteFile(lines, "A--1--a\r\n");
      const char* argv[] = {"itemsmith",    "batch",   "--config",
                            config.c_str(), "--lines", lines.c_str()};
      std::ostringstream out, err;
      EXPECT_EQ(RunCommandLine(6, argv, out, err, state.path), kExitDone) << err.str();
      notice = err.str();
      EXPECT_EQ(files.Client().find("half an ent"), std::string::npos);
    } else {
      notice = RecoverInterruptedWrites(files.temp.path, state.path);
      EXPECT_EQ(files.Client(), kClientStart);
    }
    EXPECT_NE(notice.find("上次的写入没有完成"), std::string::npos) << notice;
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(RecoverInterruptedWrites(files.temp.path, state.path), "");
  }
}

}  // namespace
}  // namespace itemsmith
