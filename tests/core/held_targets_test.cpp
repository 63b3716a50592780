// The checks of a write read the files its locks hold: a file renamed over a target
// path while the locks are held is not what the tail checks and the identifier index
// see, and once the locks are gone the same checks open the path again.

#include "fileutil/held_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "fileutil/target_locks.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "validate/target_checks.h"
#include "validate/target_tail.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// Ends neither target file may be appended to: no "Body:" last, no record closed last.
constexpr const char* kBadEnd = "Other: {}\r\n";

// As an editor saves: a new file renamed over the path. False where the system refuses
// to replace a file that is held open (Windows): the path then still names the locked
// file, unchanged, and there is nothing for the test to tell apart.
bool SaveAsAnEditorDoes(const std::string& path, std::string_view text) {
  const std::string before = ReadFile(path);
  WriteFile(path + ".new", text);
  if (!RenameOver(path + ".new", path)) return true;
#ifdef _WIN32
  EXPECT_EQ(ReadFile(path), before) << path;
#else
  ADD_FAILURE() << "cannot rename over " << path;
#endif
  return false;
}

constexpr const char* kNotReplaced = "the system keeps a held file from being replaced";

TargetLocks Locked(const TargetFiles& files) {
  Result<TargetLocks> locks = TargetLocks::Take({files.client, files.server});
  EXPECT_TRUE(locks.ok()) << locks.status.message();
  return std::move(locks.value);
}

TEST(HeldTargets, TailChecksReadTheLockedFilesNotWhatWasRenamedOver) {
  TargetFiles files;
  {
    const TargetLocks locks = Locked(files);
    if (!SaveAsAnEditorDoes(files.server, kBadEnd)) GTEST_SKIP() << kNotReplaced;
    if (!SaveAsAnEditorDoes(files.client, kBadEnd)) GTEST_SKIP() << kNotReplaced;
    // Reads are at offsets: where the appending descriptors stand does not matter.
    ASSERT_EQ(::lseek(locks.at(0).fd.get(), 3, SEEK_SET), 3);
    ASSERT_EQ(::lseek(locks.at(1).fd.get(), 2, SEEK_SET), 2);
    HeaderNoticeMemory notices;
    const Result<Utf8Text> server = CheckServerFileTail(files.server, notices);
    EXPECT_TRUE(server.ok()) << server.status.message();
    const Status client = CheckClientFileTail(files.client);
    EXPECT_TRUE(client.ok()) << client.message();
  }
  HeaderNoticeMemory notices;
  EXPECT_FALSE(CheckServerFileTail(files.server, notices).ok());
  EXPECT_FALSE(CheckClientFileTail(files.client).ok());
}

// The locked server file holds the form's item; the file renamed over it does not.
TEST(HeldTargets, TheIndexFindsWhatOnlyTheLockedFileHolds) {
  TargetFiles files;
  const FormValues values = files.Form();
  WriteFile(files.server, std::string(kServerStart) + BuildServerEntry(values).bytes());
  TargetChecks checks;
  {
    const TargetLocks locks = Locked(files);
    if (!SaveAsAnEditorDoes(files.server, kServerStart)) GTEST_SKIP() << kNotReplaced;
    const Status found = checks.identifiers.CheckFormIdentifiers(values);
    EXPECT_EQ(found.code(), make_error_code(ToolError::kDuplicate)) << found.message();
  }
  // The same index, which read the locked file last, now reads the new one.
  const Status free = checks.identifiers.CheckFormIdentifiers(values);
  EXPECT_TRUE(free.ok()) << free.message();
}

TEST(HeldTargets, AllChecksOfAPairReadTheLockedFiles) {
  TargetFiles files;
  const FormValues values = files.Form();
  const std::string client = BuildClientEntry(values);
  const std::string server = BuildServerEntry(values);
  TargetChecks checks;
  {
    const TargetLocks locks = Locked(files);
    if (!SaveAsAnEditorDoes(files.server, kBadEnd)) GTEST_SKIP() << kNotReplaced;
    if (!SaveAsAnEditorDoes(files.client, kBadEnd)) GTEST_SKIP() << kNotReplaced;
    const PairCheck passed = CheckPairForTargets(checks, values, client, server);
    EXPECT_TRUE(passed.refusal.ok()) << passed.refusal.message();
  }
  const PairCheck refused = CheckPairForTargets(checks, values, client, server);
  EXPECT_FALSE(refused.refusal.ok());
}

// Another spelling of a locked file's path leads to the locked file too, by where it
// resolves now; a path to another file is opened as it is.
TEST(HeldTargets, AnotherSpellingOfTheLockedPathReadsTheLockedFile) {
  TargetFiles files;
  const std::string spelled = files.temp.path + "/./" + fs::path(files.server).filename().string();
  fs::create_directory(files.temp.path + "/sub");
  const std::string other = files.temp.path + "/sub/item_db.yml";
  WriteFile(other, kBadEnd);
  const TargetLocks locks = Locked(files);
  if (!SaveAsAnEditorDoes(files.server, kBadEnd)) GTEST_SKIP() << kNotReplaced;
  HeaderNoticeMemory notices;
  EXPECT_TRUE(CheckServerFileTail(spelled, notices).ok());
  EXPECT_FALSE(CheckServerFileTail(other, notices).ok());
}

// The registration follows the locks when they move, and goes with them; another
// thread, which holds no locks, opens the path.
TEST(HeldTargets, TheRegistrationMovesWithTheLocksAndStaysOnItsThread) {
  TargetFiles files;
  HeaderNoticeMemory notices;
  {
    TargetLocks moved;
    {
      TargetLocks taken = Locked(files);
      moved = std::move(taken);
    }
    if (!SaveAsAnEditorDoes(files.server, kBadEnd)) GTEST_SKIP() << kNotReplaced;
    EXPECT_TRUE(CheckServerFileTail(files.server, notices).ok());
    bool otherThreadRefused = false;
    std::thread([&] {
      HeaderNoticeMemory own;
      otherThreadRefused = !CheckServerFileTail(files.server, own).ok();
    }).join();
    EXPECT_TRUE(otherThreadRefused);
    TargetLocks again(std::move(moved));
    EXPECT_TRUE(CheckServerFileTail(files.server, notices).ok());
  }
  EXPECT_FALSE(CheckServerFileTail(files.server, notices).ok());
}

// A duplicate descriptor is one of the locked file, and none is given for a path this
// thread does not hold.
TEST(HeldTargets, DupHeldTargetGivesTheLockedFileOnly) {
  TargetFiles files;
  EXPECT_FALSE(DupHeldTarget(files.server).valid());
  const TargetLocks locks = Locked(files);
  const UniqueFd held = DupHeldTarget(files.server);
  ASSERT_TRUE(held.valid());
  EXPECT_NE(held.get(), locks.at(1).fd.get());
  FileFacts facts;
  ASSERT_FALSE(FactsOfOpenFile(held.get(), facts));
  EXPECT_EQ(facts.inode, locks.at(1).inode);
  EXPECT_FALSE(DupHeldTarget(files.temp.path + "/missing").valid());
}

}  // namespace
}  // namespace itemsmith
