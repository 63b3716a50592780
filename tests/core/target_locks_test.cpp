// Exclusion between writers and the identity of the files written: two copies of the
// tool writing the same files, a file replaced between the check and the write, an undo
// while another program holds the lock. Other programs are child processes; nothing
// here depends on how long anything takes.

#include "fileutil/target_locks.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/append_entries.h"
#include "entries/client_entry.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/server_entry.h"
#include "platform/code_page.h"
#include "support/batch_targets.h"
#include "support/notice_recorder.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, std::string_view utf8) {
  return text.find(utf8) != std::string::npos;
}

// "另一个程序正在写入 <path><rest>" for either target file: the writer tells of the
// first held lock it meets, and locks are taken in the order of the files' inodes.
bool TellsOfOtherWriter(const std::string& said, const TargetFiles& files, std::string_view rest) {
  for (const std::string& path : {files.client, files.server}) {
    if (said == std::string("另一个程序正在写入 ") + path + std::string(rest)) return true;
  }
  return false;
}

// A one-way signal between processes: Send in one, Wait in the other.
struct Signal {
  Signal() { EXPECT_EQ(::pipe(ends), 0); }
  ~Signal() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  void Send() const { EXPECT_EQ(::write(ends[1], "x", 1), 1); }
  void Wait() const {
    char byte = 0;
    (void)!::read(ends[0], &byte, 1);
  }
  int ends[2] = {-1, -1};
};

// Runs `work` in a child process, which exits with its answer.
pid_t InChild(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  return child;
}

int ExitStatus(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Another program that locks both files, appends `client` and `server` through the locks,
// says `locked`, and holds on until `release`.
pid_t HoldingWriter(const FormValues& files, const Signal& locked, const Signal& release,
                    std::string client = {}, std::string server = {}) {
  return InChild([&, client, server] {
    Result<TargetLocks> locks = TargetLocks::Take({files.clientFilePath, files.serverFilePath});
    if (!locks.ok()) return 1;
    if (!AppendChunks(locks.value.at(0), OneChunk(client)).ok()) return 2;
    if (!AppendChunks(locks.value.at(1), OneChunk(server)).ok()) return 3;
    locked.Send();
    release.Wait();
    return 0;
  });
}

// Two command-line batches of the same lines started together: the second to get the
// locks checks after the first has written, finds its identifiers and writes nothing.
TEST(WriterExclusion, TwoBatchesOfTheSameIdentifiersWriteOnce) {
  TargetFiles files("", "");
  const std::string config = ConfigurationPath(files.temp.path);
  ASSERT_TRUE(SaveConfiguration(files.Form(), config).ok());
  const std::string lines = files.temp.path + "/lines.txt";
  std::string text;
  for (int k = 1; k <= 300; ++k) text += "Hat_" + std::to_string(k) + "--1" + "--hat\r\n";
  WriteFile(lines, text);

  Signal start;
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = InChild([&, i] {
      start.Wait();
      const char* argv[] = {"itemsmith", "batch",       "--config",        config.c_str(),
                            "--lines",   lines.c_str(), "--auto-increment"};
      std::ostringstream out, err;
      const int status = RunCommandLine(7, argv, out, err);
      WriteFile(files.temp.path + "/err" + std::to_string(i), err.str());
      return status;
    });
  }
  start.Send();
  start.Send();
  const int statuses[2] = {ExitStatus(children[0]), ExitStatus(children[1])};
  const int refused = statuses[0] == kExitDone ? 1 : 0;
  EXPECT_EQ(statuses[1 - refused], kExitDone);
  EXPECT_EQ(statuses[refused], kExitRefused);
  const std::string said = ReadFile(files.temp.path + "/err" + std::to_string(refused));
  EXPECT_NE(said.find(" 已存在于 "), std::string::npos) << said;  // UTF-8 on the terminal

  // Both files hold exactly one batch, whole: what the same batch writes to fresh files.
  TargetFiles once("", "");
  FormValues form = once.Form();
  form.autoIncrement = true;
  ASSERT_TRUE(WriteBatch(PlanBatch(form, ReadFile(lines), {})).ok());
  EXPECT_TRUE(files.Client() == once.Client());
  EXPECT_TRUE(files.Server() == once.Server());
}

// A notice sink that says `release` when it is told that the writer waits.
struct ReleasingNotices : NoticeRecorder {
  explicit ReleasingNotices(const Signal& release) : release_(release) {}
  void PostNotice(std::string_view text) override {
    NoticeRecorder::PostNotice(text);
    if (Contains(std::string(text), "等待它完成")) release_.Send();
  }
  const Signal& release_;
};

// A press made while another copy of the tool holds both files waits, then checks what
// that copy wrote meanwhile, and refuses the identifier it finds there.
TEST(WriterExclusion, APressWaitsAndThenFindsWhatTheOtherWriterWrote) {
  TargetFiles files("", "");
  const FormValues values = files.Form();
  Signal locked, release;
  const pid_t other = HoldingWriter(files.Form(), locked, release, BuildClientEntry(values),
                                    BuildServerEntry(values));
  locked.Wait();
  ReleasingNotices notices(release);
  TargetChecks checks;
  {
    EntryWriter writer(notices);
    writer.Submit(BuildEntries(values), [&](BuiltEntries& entries) {
      return CheckBeforeAppend(checks, values, entries, notices);
    });
  }
  release.Send();  // once more, so a writer that never waited cannot leave it holding on
  EXPECT_EQ(ExitStatus(other), 0);
  const std::vector<std::string> said = notices.notices();
  ASSERT_FALSE(said.empty());
  EXPECT_TRUE(TellsOfOtherWriter(said.front(), files, "，等待它完成…")) << said.front();
  EXPECT_TRUE(Contains(said.back(), " 已存在于 ")) << said.back();
  EXPECT_EQ(files.Client(), BuildClientEntry(values));  // once: the other writer's
  EXPECT_EQ(files.Server(), BuildServerEntry(values));
}

// What takes the place of a target file between the check and the write.
enum class Swap { kRenameOverServer, kSymlinkOverServer, kRenameOverClient };

struct SwapCase {
  const char* what;
  Swap swap;
  bool batch;
};

// Files for one swap case: the originals kept by a second name, so their content can be
// read after the swap, and the file swapped in.
struct SwapFiles : TargetFiles {
  SwapFiles() {
    fs::create_hard_link(client, client + ".kept");
    fs::create_hard_link(server, server + ".kept");
    WriteFile(other, kOtherText);
  }
  void Do(Swap swap) const {
    const std::string& target = swap == Swap::kRenameOverClient ? client : server;
    const std::string moved = temp.path + "/moved";
    if (swap == Swap::kSymlinkOverServer) {
      fs::create_symlink(other, moved);
    } else {
      fs::copy_file(other, moved);
    }
    fs::rename(moved, target);  // as an editor saves: a new file renamed over the old
  }
  static constexpr const char* kOtherText = "Other: {}\r\n";
  std::string other = temp.path + "/other";
};

TEST(SameFileFromCheckToWrite, AFileReplacedAfterTheCheckIsNotWritten) {
  const SwapCase cases[] = {
      {"press, server renamed over", Swap::kRenameOverServer, false},
      {"press, server made a symlink", Swap::kSymlinkOverServer, false},
      {"press, client renamed over", Swap::kRenameOverClient, false},
      {"batch, server renamed over", Swap::kRenameOverServer, true},
      {"batch, server made a symlink", Swap::kSymlinkOverServer, true},
      {"batch, client renamed over", Swap::kRenameOverClient, true},
  };
  for (const SwapCase& c : cases) {
    SwapFiles files;
    FormValues values = files.Form();
    values.autoIncrement = true;  // a batch of several lines steps the identifier
    const std::string replaced = c.swap == Swap::kRenameOverClient ? files.client : files.server;
    std::string refusal;
    if (c.batch) {
      Result<TargetLocks> locks = TargetLocks::Take({files.client, files.server});
      ASSERT_TRUE(locks.ok());
      BatchChecks checks;
      checks.findTaken = [&](std::string_view, std::string_view, const BatchItemIds&) {
        files.Do(c.swap);  // the check pass has read the files: now another program saves
        return Result<std::vector<TakenRow>>();
      };
      const BatchPlan plan = PlanBatch(values, Lines(3), checks);
      ASSERT_TRUE(plan.status.ok()) << c.what;
      const Result<BatchSummary> written = WriteBatch(plan, {}, {}, nullptr, {}, &locks.value);
      EXPECT_FALSE(written.ok()) << c.what;
      refusal = written.status.message();
    } else {
      NoticeRecorder notices;
      {
        EntryWriter writer(notices);
        writer.Submit(BuildEntries(values), [&](const BuiltEntries&) {
          files.Do(c.swap);
          return true;
        });
      }
      ASSERT_EQ(notices.notices().size(), 1u) << c.what;
      refusal = notices.notices()[0];
    }
    EXPECT_EQ(refusal, replaced + std::string(" 在检查之后被另一个程序替换了，本次未写入："
                                              "请重新插入"))
        << c.what;
    EXPECT_EQ(ReadFile(files.client + ".kept"), kClientStart) << c.what;
    EXPECT_EQ(ReadFile(files.server + ".kept"), kServerStart) << c.what;
    EXPECT_EQ(ReadFile(replaced), SwapFiles::kOtherText) << c.what;
    EXPECT_EQ(ReadFile(files.other), SwapFiles::kOtherText) << c.what;
  }
}

// An undo while another program holds a file waits for it; when the lock stays held
// past the wait it refuses, changes nothing and can be tried again.
TEST(WriterExclusion, AnUndoWaitsForAnotherWritersLock) {
  Targets targets;
  LastWriteLog log;
  ASSERT_TRUE(WriteBatch(PlanBatch(targets.page, Lines(3), {}), {}, {}, &log).ok());
  const std::string client = targets.Client();
  const std::string server = targets.Server();

  Signal locked, release;
  const pid_t other = HoldingWriter(targets.page, locked, release);
  locked.Wait();
  LockWait brief;
  brief.limit = std::chrono::milliseconds(50);
  brief.notDoneUtf8 = "本次未撤销";
  const Status refused = log.UndoLast(brief);
  EXPECT_TRUE(TellsOfOtherWriter(refused.message(), targets, "，本次未撤销：请稍后再试"))
      << refused.message();
  EXPECT_TRUE(targets.Client() == client);
  EXPECT_TRUE(targets.Server() == server);

  int told = 0;
  LockWait patient;
  patient.waiting = [&](const Utf8Text&) {
    ++told;
    release.Send();
  };
  EXPECT_TRUE(log.UndoLast(patient).ok());
  EXPECT_EQ(told, 1);
  release.Send();  // once more, so an undo that never waited cannot leave it holding on
  EXPECT_EQ(ExitStatus(other), 0);
  targets.ExpectAsTheyWere();
}

}  // namespace
}  // namespace itemsmith
