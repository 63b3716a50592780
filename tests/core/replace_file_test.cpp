// Whole-file replacement and the removal of what a killed replacement leaves.

#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/running_process.h"
#include "support/running_copy.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFile, TemporaryNamesAreExactlyTheWritersOwn) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {"qv_configure.ini.tmp-123-0", true},
      {"qv_configure.ini.tmp-1-99999", true},
      {"qv_configure.ini", false},
      {"qv_configure.ini.tmp-", false},
      {"qv_configure.ini.tmp-123", false},
      {"qv_configure.ini.tmp-123-", false},
      {"qv_configure.ini.tmp-123-4x", false},
      {"qv_configure.ini.tmp--4", false},
      {"qv_configure.ini.tmp-a-4", false},
      {"qv_configure.ini.bak-123-4", false},
      {"other.ini.tmp-123-4", false},
      {"xqv_configure.ini.tmp-123-4", false},
      {"qv_configure.ini.tmp-123-4.tmp-5-6", false},
      // The largest number a name may hold, and one more.
      {"qv_configure.ini.tmp-1000000000009-0", true},
      {"qv_configure.ini.tmp-1-1000000000009", true},
      {"qv_configure.ini.tmp-1000000000010-0", false},
      {"qv_configure.ini.tmp-1-99999999999999999999999", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryNameOf(c.name, "qv_configure.ini"), c.ours) << c.name;
  }
  long pid = 0;
  ASSERT_TRUE(IsTemporaryNameOf("a.ini.tmp-4242-7", "a.ini", &pid));
  EXPECT_EQ(pid, 4242);
}

// A pid that is certainly not running: a child that has ended and been waited for.
long DeadPid() {
  const RunningCopy ended;
  return ended.pid;
}

TEST(ReplaceFile, RemovesOnlyStrayTemporariesOfTheTarget) {
  TempFolder folder;
  const fs::path dir = FsPath(folder.path);
  const std::string target = FromFsPath(dir / "qv_configure.ini");
  WriteFile(target, "[0]\r\n");
  const std::string dead = std::to_string(DeadPid());
  const std::string self = std::to_string(CurrentProcessId());
  const RunningCopy copy;
  const std::string alive = std::to_string(copy.pid);
  // Init runs, but is not this program (on Windows no process has an odd id): what its
  // id left is stale.
  const std::string other = "1";
  ASSERT_NE(ProcessName(1), ProcessName(CurrentProcessId()));
  const std::string removed[] = {"qv_configure.ini.tmp-" + dead + "-0",
                                 "qv_configure.ini.tmp-" + self + "-3",
                                 "qv_configure.ini.tmp-" + other + "-2"};
  const std::string kept[] = {"qv_configure.ini.tmp-" + alive + "-0",  // may be mid-write
                              "qv_configure.ini.tmp-" + dead + "-0.bak", "notes.txt",
                              "other.ini.tmp-" + dead + "-0", "qv_configure.ini"};
  for (const std::string& name : removed) WriteFile(dir / name, std::string(100, 'x'));
  for (const std::string& name : kept) {
    if (!fs::exists(dir / name)) WriteFile(dir / name, "keep");
  }
  // A folder under a matching name is never touched either.
  const std::string folderName = "qv_configure.ini.tmp-" + dead + "-1";
  fs::create_directory(dir / folderName);

  EXPECT_EQ(RemoveStrayTemporaries(target), 3u);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir / folderName));
  EXPECT_EQ(ReadFile(target), "[0]\r\n");
  EXPECT_EQ(RemoveStrayTemporaries(target), 0u);
  // A missing folder is no error: nothing to remove.
  EXPECT_EQ(RemoveStrayTemporaries(folder.path + "/missing/qv_configure.ini"), 0u);
}

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporaryOnFailure) {
  TempFolder folder;
  const std::string target = folder.path + "/a.ini";
  ASSERT_FALSE(ReplaceFileWhole(target, "one"));
  ASSERT_FALSE(ReplaceFileWhole(target, "two"));
  EXPECT_EQ(ReadFile(target), "two");
  // A folder in the file's place: the rename fails, the temporary goes.
  const std::string blocked = folder.path + "/blocked.ini";
  fs::create_directory(blocked);
  fs::create_directory(blocked + "/inside");  // a non-empty folder cannot be replaced
  EXPECT_TRUE(ReplaceFileWhole(blocked, "three"));
  EXPECT_TRUE(ReplaceFileWhole(folder.path + "/missing/a.ini", "four"));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // a.ini and the folder
}

}  // namespace
}  // namespace itemsmith
