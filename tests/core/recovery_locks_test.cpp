// Recovery takes a write's locks on a journal's files before it acts: while another
// program holds one of them (a child process stands in for it), the journal and its files
// are left as they are and the notice says so; once the lock is gone, the next start
// recovers them. The child holds its lock until the test lets it go, and lets go when
// the test process ends, whatever happens to the test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/journal_recovery.h"
#include "fileutil/target_locks.h"
#include "platform/code_page.h"
#include "support/journal_files.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/startup.h"

namespace itemsmith {
namespace {

// Another program holding the write lock on `path` until Release (or the end of its
// scope, or the end of this process: its wait then ends with the pipe).
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int locked[2];
    if (::pipe(locked) != 0 || ::pipe(release_) != 0) std::abort();
    child_ = ::fork();
    if (child_ < 0) std::abort();
    if (child_ == 0) {
      ::close(locked[0]);
      ::close(release_[1]);
      Result<TargetLocks> locks = TargetLocks::Take({path});
      const char byte = locks.ok() ? 1 : 0;
      (void)!::write(locked[1], &byte, 1);
      char wait = 0;
      (void)!::read(release_[0], &wait, 1);
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release_[0]);
    char byte = 0;
    holding_ = ::read(locked[0], &byte, 1) == 1 && byte == 1;
    ::close(locked[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  void Release() {
    if (child_ <= 0) return;
    ::close(release_[1]);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = 0;
  }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = 0;
  bool holding_ = false;
};

// A write cut short on `files`: part of an entry at the client file's end, nothing yet in
// the server file. Answers its journal in `state`.
std::string TornWrite(const TargetFiles& files, const std::string& state) {
  const std::vector<JournalFile> recorded = {
      Recorded(files.client, std::string(kClientStart).size(), 40),
      Recorded(files.server, std::string(kServerStart).size(), 30)};
  EXPECT_TRUE(WriteAppendJournal(state, recorded).ok());
  WriteFile(files.client, std::string(kClientStart) + "{ 501, half an ent");
  return AppendJournalPath(state, recorded);
}

// "<journal>: 另一个程序锁住了 <file>…；下次启动时会再检查", as the notice says it.
bool SaysLeftForLock(const std::string& notice, const std::string& journal,
                     const std::string& file) {
  const std::string opening = journal + ": 另一个程序锁住了 " + file + "，";
  const size_t at = notice.find(opening);
  if (at == std::string::npos) return false;
  const std::string rest = notice.substr(at + opening.size());
  return rest.rfind("正在写入它，这个日志未处理，文件未改动；下次启动时会再检查", 0) == 0;
}

TEST(RecoveryLocks, AJournalWhoseFileIsLockedElsewhereWaitsForTheNextStart) {
  for (const bool lockServer : {false, true}) {
    SCOPED_TRACE(lockServer ? "server file locked" : "client file locked");
    TargetFiles files;
    TempFolder state;
    const std::string journal = TornWrite(files, state.path);
    const std::string torn = files.Client();
    const std::string journalText = ReadFile(journal);
    const std::string& locked = lockServer ? files.server : files.client;

    LockHolder holder(locked);
    ASSERT_TRUE(holder.holding());
    const std::string notice = RecoverInterruptedWrites(files.temp.path, state.path);
    EXPECT_TRUE(SaysLeftForLock(notice, journal, locked)) << notice;
    EXPECT_EQ(notice.find("上次的写入"), std::string::npos) << notice;
    EXPECT_EQ(files.Client(), torn);
    EXPECT_EQ(files.Server(), kServerStart);
    EXPECT_EQ(ReadFile(journal), journalText);

    holder.Release();
    const std::string next = RecoverInterruptedWrites(files.temp.path, state.path);
    EXPECT_NE(next.find("上次的写入没有完成"), std::string::npos) << next;
    EXPECT_NE(next.find(files.client + ": 已去掉中断的写入留下的"), std::string::npos) << next;
    EXPECT_EQ(files.Client(), kClientStart);
    EXPECT_EQ(files.Server(), kServerStart);
    EXPECT_TRUE(AppendJournalsIn(state.path).empty());
  }
}

// Only the locked pair waits: the other journals of the state folder are recovered, and
// a command-line batch on another pair runs after saying which journal it left.
TEST(RecoveryLocks, OtherPairsAreRecoveredAndABatchOnThemRuns) {
  TargetFiles lockedPair;
  TargetFiles freePair;
  TargetFiles batchPair;
  TempFolder state;
  const std::string lockedJournal = TornWrite(lockedPair, state.path);
  const std::string freeJournal = TornWrite(freePair, state.path);
  const std::string torn = lockedPair.Client();
  const std::string config = ConfigurationPath(batchPair.temp.path);
  ASSERT_TRUE(SaveConfiguration(batchPair.Form(), config).ok());
  const std::string lines = batchPair.temp.path + "/lines.txt";
  WriteFile(lines, "A--1--a\r\n");

  LockHolder holder(lockedPair.server);
  ASSERT_TRUE(holder.holding());
  const char* argv[] = {"itemsmith", "batch", "--config", config.c_str(), "--lines", lines.c_str()};
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(6, argv, out, err, state.path), kExitDone) << err.str();
  EXPECT_TRUE(SaysLeftForLock(err.str(), lockedJournal, lockedPair.server)) << err.str();
  EXPECT_EQ(lockedPair.Client(), torn);
  EXPECT_EQ(freePair.Client(), kClientStart);
  EXPECT_GT(batchPair.Client().size(), std::string(kClientStart).size());
  EXPECT_EQ(AppendJournalsIn(state.path), std::vector<NativePath>{lockedJournal});
  EXPECT_NE(freeJournal, lockedJournal);

  holder.Release();
  EXPECT_NE(RecoverAppendJournals(state.path).find("上次的写入没有完成"), std::string::npos);
  EXPECT_EQ(lockedPair.Client(), kClientStart);
  EXPECT_TRUE(AppendJournalsIn(state.path).empty());
}

}  // namespace
}  // namespace itemsmith
