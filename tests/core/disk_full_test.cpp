// A full disk during a press, a batch and a save: the files stay whole, a notice says
// what failed, and once there is room again the same work succeeds. The disk is a
// tmpfs of a few kilobytes mounted in a child process's own mount namespace; where
// mounting is not allowed, a file size limit (RLIMIT_FSIZE) stands in for it.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/entry_writer.h"
#include "entries/journal_recovery.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

constexpr size_t kDiskBytes = 64 * 1024;

// Makes `folder` a disk that can be filled: a tmpfs of kDiskBytes when mounting is
// allowed, else a file size limit that Fill() lowers. Lives in the child only.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    mounted_ = ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", folder.c_str(), "tmpfs", 0,
                       ("size=" + std::to_string(kDiskBytes)).c_str()) == 0;
    ::signal(SIGXFSZ, SIG_IGN);  // a write over the limit then fails with EFBIG
  }
  bool mounted() const { return mounted_; }

  // Takes the free space away: a filler file up to the tmpfs's end, or a size limit
  // just above what the files hold now.
  void Fill() {
    if (!mounted_) {
      const rlimit limit{64 * 1024, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      return;
    }
    const std::string block(4096, 'f');
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    for (size_t i = 0; i < kDiskBytes / block.size() + 1 && filler; ++i) filler << block;
  }
  void Free() {
    fs::remove(folder_ + "/filler");
    const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

size_t Temporaries(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++count;
  }
  return count;
}

// The whole scenario, in the child; gtest's checks run there and the exit status says
// whether any failed.
void FullDiskScenario(const std::string& folder) {
  SmallDisk disk(folder);
  std::printf("disk: %s\n", disk.mounted() ? "tmpfs" : "RLIMIT_FSIZE");
  const std::string client = folder + "/itemInfo_Sak.lub";
  const std::string server = folder + "/item_db.yml";
  WriteFile(client, "tbl = {\r\n");
  WriteFile(server, "Body:\r\n");
  const std::string configPath = ConfigurationPath(folder);
  FormValues form = DefaultFormValues();
  form.clientFilePath = client;
  form.serverFilePath = server;
  form.autoIncrement = true;
  ASSERT_TRUE(SaveConfiguration(form, configPath).ok());
  const std::string config = ReadFile(configPath);
  // Entries and a value larger than a page, so no write fits in a file's last page.
  form.description = CodePageText(70 * 1024, 'd');  // the client record
  form.script = CodePageText(70 * 1024, 's');       // the server entry
  std::string lines;
  for (int k = 1; k <= 20; ++k) lines += "M" + std::to_string(k) + "--1--n\r\n";

  disk.Fill();
  // A save: the old file stays, no temporary is left, the refusal names the file.
  const Status saved = SaveConfiguration(form, configPath);
  EXPECT_EQ(ReadFile(configPath), config);
  EXPECT_NE(saved.message().find("配置未保存"), std::string::npos);
  // A press through the checks and the writer, journal and all.
  NoticeRecorder notices;
  {
    TargetChecks checks;
    EntryWriter writer(notices, nullptr, folder);
    ApplyFieldUpdates(PressInsert(form, writer, checks, notices), form);
    writer.Drain();
  }
  EXPECT_EQ(ReadFile(client), "tbl = {\r\n");
  EXPECT_EQ(ReadFile(server), "Body:\r\n");
  EXPECT_FALSE(notices.notices().empty());
  // A batch.
  const Result<BatchSummary> batch =
      WriteBatch(PlanBatch(form, lines, {}), {}, {}, nullptr, folder);
  EXPECT_FALSE(batch.ok());
  EXPECT_FALSE(batch.status.message().empty());
  EXPECT_EQ(ReadFile(client), "tbl = {\r\n");
  EXPECT_EQ(ReadFile(server), "Body:\r\n");
  EXPECT_EQ(Temporaries(folder), 0u);
  EXPECT_TRUE(AppendJournalsIn(folder).empty());

  // Room again, and work of a size that fits: it goes through.
  disk.Free();
  form.description = "d";
  form.script = "s";
  const Status savedAfter = SaveConfiguration(form, configPath);
  EXPECT_TRUE(savedAfter.ok()) << savedAfter.message();
  EXPECT_NE(ReadFile(configPath), config);
  const Result<BatchSummary> after =
      WriteBatch(PlanBatch(form, "A--1--a\r\nB--2--b\r\n", {}), {}, {}, nullptr, folder);
  EXPECT_TRUE(after.ok()) << after.status.message();
  EXPECT_GT(ReadFile(client).size(), 100u);
}

TEST(DiskFull, FilesStayWholeANoticeIsShownAndWorkGoesOnAfterwards) {
  TempFolder temp;
  const std::string folder = temp.path + "/disk";
  fs::create_directory(folder);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FullDiskScenario(folder);
    std::fflush(stdout);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

}  // namespace
}  // namespace itemsmith
