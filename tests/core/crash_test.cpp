// Killing the program at random moments during saves, single inserts and batch appends:
// after every kill the configuration file is wholly old or wholly new, and each item
// file holds its old content plus whole entries only, once the next start has run.
// The work runs in a child process that is sent SIGKILL after a seeded random delay.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "config/configuration.h"
#include "entries/append_entries.h"
#include "entries/append_journal.h"
#include "entries/entry_writer.h"
#include "entries/journal_recovery.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/test_files.h"
#include "tool/startup.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 50;
constexpr unsigned kSeed = 20261211;

// Starts `work` in a child process, lets it run for a random time of up to
// `maxDelayMicros` once it is under way, and kills it with SIGKILL.
template <typename Work>
void KillDuring(std::mt19937& random, int maxDelayMicros, Work work) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    for (;;) work();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  const int delay = std::uniform_int_distribution<int>(0, maxDelayMicros)(random);
  if (delay > 0) ::usleep(static_cast<useconds_t>(delay));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended early";
}

// How many times `unit` follows `old` to make up `content`; none when the content is
// anything else (a part of a unit, or other bytes).
std::optional<size_t> WholeUnitsAfter(const std::string& content, const std::string& old,
                                      const std::string& unit) {
  if (content.compare(0, old.size(), old) != 0 || content.size() < old.size()) return {};
  const size_t rest = content.size() - old.size();
  if (unit.empty() || rest % unit.size() != 0) return {};
  for (size_t at = old.size(); at < content.size(); at += unit.size()) {
    if (content.compare(at, unit.size(), unit) != 0) return {};
  }
  return rest / unit.size();
}

size_t FilesNamedLike(const std::string& folder, const std::string& prefix) {
  size_t count = 0;
  if (!fs::exists(folder)) return 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

// A form whose save takes long enough to be cut: a large description.
FormValues FilledForSave(char letter) {
  FormValues form = DefaultFormValues();
  form.itemName = CodePageText(1, letter);
  form.description = CodePageText(300 * 1024, letter);
  return form;
}

TEST(Crash, KilledSaveLeavesTheOldOrTheNewFileWhole) {
  const FormValues a = FilledForSave('a');
  const FormValues b = FilledForSave('b');
  const std::string contentA = SerializeConfiguration(a);
  const std::string contentB = SerializeConfiguration(b);
  ASSERT_NE(contentA, contentB);

  TempFolder folder;
  const std::string path = ConfigurationPath(folder.path);
  ASSERT_TRUE(SaveConfiguration(a, path).ok());
  ASSERT_EQ(ReadFile(path), contentA);
  std::mt19937 random(kSeed);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed));
    KillDuring(random, 4000, [&] {
      (void)SaveConfiguration(b, path);
      (void)SaveConfiguration(a, path);
    });
    const std::string content = ReadFile(path);
    ASSERT_TRUE(content == contentA || content == contentB) << content.size() << " bytes";
    // The next start clears what the killed save left.
    EXPECT_EQ(RecoverInterruptedWrites(folder.path, folder.path + "/state"), "");
    ASSERT_EQ(FilesNamedLike(folder.path, "qv_configure.ini.tmp-"), 0u);
    ASSERT_EQ(ReadFile(path), content);
  }
}

// Two item files with content of their own and a form naming them.
struct ItemFiles {
  explicit ItemFiles(FormValues& form) {
    client = temp.path + "/itemInfo_Sak.lub";
    server = temp.path + "/item_db.yml";
    form.clientFilePath = client;
    form.serverFilePath = server;
    Reset();
  }
  void Reset() const {
    WriteFile(client, kClientOld);
    WriteFile(server, kServerOld);
  }
  static constexpr const char* kClientOld = "tbl = {\r\n";
  static constexpr const char* kServerOld = "Body:\r\n";
  TempFolder temp;
  std::string client, server;
  std::string state = temp.path + "/state";  // the user's state folder, with the journals
};

struct SilentSink : NoticeSink {
  void PostNotice(std::string_view) override {}
};

// One write() per entry is not enough on its own: a killed process's write stops at a
// page boundary. The writer's journal takes such a part back at the next start.
TEST(Crash, KilledInsertLeavesWholeEntriesOnly) {
  FormValues form = DefaultFormValues();
  ItemFiles files(form);
  const BuiltEntries entries = BuildEntries(form);
  std::mt19937 random(kSeed + 1);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed + 1));
    files.Reset();
    KillDuring(random, 3000, [&] {
      SilentSink sink;
      EntryWriter writer(sink, nullptr, files.state);
      for (;;) {
        writer.Submit(entries, [](const BuiltEntries&) { return true; });
        writer.Drain();
      }
    });
    RecoverInterruptedWrites(files.temp.path, files.state);
    ASSERT_EQ(FilesNamedLike(files.state, std::string(kAppendJournalPrefix)), 0u);
    const std::string client = ReadFile(files.client);
    const std::string server = ReadFile(files.server);
    const auto clients = WholeUnitsAfter(client, files.kClientOld, entries.clientEntry);
    const auto servers = WholeUnitsAfter(server, files.kServerOld, entries.serverEntry);
    ASSERT_TRUE(clients.has_value())
        << client.size() << " bytes, entry " << entries.clientEntry.size();
    ASSERT_TRUE(servers.has_value())
        << server.size() << " bytes, entry " << entries.serverEntry.size();
    // A press interrupted between its two files is taken back from both.
    ASSERT_EQ(*clients, *servers);
  }
}

// A checked plan of `lines` rounds writing to `files`, and what one batch of it
// appends to each file.
struct BatchUnits {
  BatchPlan plan;
  std::string client;
  std::string server;
};

BatchUnits PlanOf(FormValues form, int lines) {
  form.autoIncrement = true;
  std::string text;
  for (int k = 1; k <= lines; ++k) {
    text += "Model_" + std::to_string(k) + "--" + std::to_string(1000 + k) + "--" +
            Utf8ToCodePage("道具").bytes() + std::to_string(k) + "\r\n";
  }
  BatchUnits units;
  units.plan = PlanBatch(form, text, {});
  // The same batch into empty files shows its bytes.
  TempFolder scratch;
  BatchPlan copy = units.plan;
  copy.form.clientFilePath = scratch.path + "/c";
  copy.form.serverFilePath = scratch.path + "/s";
  WriteFile(copy.form.clientFilePath, "");
  WriteFile(copy.form.serverFilePath, "");
  if (WriteBatch(copy).ok()) {
    units.client = ReadFile(copy.form.clientFilePath);
    units.server = ReadFile(copy.form.serverFilePath);
  }
  return units;
}

void KillBatches(const BatchUnits& units, const ItemFiles& files, int kills, int maxDelayMicros,
                 unsigned seed, bool expectJournals) {
  std::mt19937 random(seed);
  size_t cutBack = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    files.Reset();
    KillDuring(random, maxDelayMicros,
               [&] { (void)WriteBatch(units.plan, {}, {}, nullptr, files.state); });
    if (!RecoverInterruptedWrites(files.temp.path, files.state).empty()) ++cutBack;
    // Neither the journal nor a temporary of it is left.
    ASSERT_EQ(FilesNamedLike(files.state, std::string(kAppendJournalPrefix)), 0u);
    const auto clients = WholeUnitsAfter(ReadFile(files.client), files.kClientOld, units.client);
    const auto servers = WholeUnitsAfter(ReadFile(files.server), files.kServerOld, units.server);
    ASSERT_TRUE(clients.has_value());
    ASSERT_TRUE(servers.has_value());
    // A batch is whole in both files or in neither.
    ASSERT_EQ(*clients, *servers);
  }
  // Over many kills some fall inside a batch, so the journal path itself was taken.
  if (expectJournals) {
    EXPECT_GT(cutBack, 0u);
  }
}

TEST(Crash, KilledBatchIsTakenBackWholeAtTheNextStart) {
  FormValues form = DefaultFormValues();
  ItemFiles files(form);
  const BatchUnits units = PlanOf(form, 20);
  ASSERT_TRUE(units.plan.status.ok()) << units.plan.status.message();
  ASSERT_FALSE(units.client.empty());
  KillBatches(units, files, kKills, 5000, kSeed + 2, true);
}

TEST(Crash, KilledMultiMegabyteBatchIsTakenBackWhole) {
  FormValues form = DefaultFormValues();
  ItemFiles files(form);
  const BatchUnits units = PlanOf(form, 6000);
  ASSERT_TRUE(units.plan.status.ok()) << units.plan.status.message();
  ASSERT_GT(units.client.size() + units.server.size(), 4u * 1024 * 1024);
  KillBatches(units, files, 3, 60'000, kSeed + 3, false);
}

}  // namespace
}  // namespace itemsmith
