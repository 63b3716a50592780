// The batch page's kept lines: the newest save wins whatever order the saves finish in,
// an empty text removes the file, and a file not meant for it is refused with a reason.

#include "ui/saved_batch_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

TEST(SavedBatchLines, TheNewestSaveIsKeptAndAnEmptyTextRemovesTheFile) {
  TempFolder temp;
  SavedBatchLines saved(temp.path + "/state");
  ASSERT_TRUE(saved.Load().ok());
  EXPECT_EQ(saved.Load().value, "");  // nothing kept yet
  ASSERT_TRUE(saved.Save(2, "new\n한글").ok());
  ASSERT_TRUE(saved.Save(1, "old").ok());  // a slower worker with an older text
  EXPECT_EQ(saved.Load().value, "new\n한글");
  ASSERT_TRUE(saved.Save(3, "").ok());
  EXPECT_FALSE(fs::exists(saved.path()));
  EXPECT_EQ(saved.Load().value, "");
}

TEST(SavedBatchLines, AFileThatCannotServeIsRefusedWithItsReason) {
  const struct {
    const char* content;  // null: a folder in the file's place
    const char* reason;
  } cases[] = {{"\xff\xfe not UTF-8", "不是 UTF-8 文本"}, {nullptr, "文件夹"}};
  for (const auto& one : cases) {
    TempFolder temp;
    SavedBatchLines saved(temp.path);
    const std::string path = saved.path();
    if (one.content) {
      WriteFile(path, one.content);
    } else {
      fs::create_directory(path);
    }
    const Result<std::string> loaded = saved.Load();
    ASSERT_FALSE(loaded.ok()) << one.reason;
    EXPECT_NE(loaded.status.message().find(one.reason), std::string::npos)
        << loaded.status.message();
  }
}

}  // namespace
}  // namespace itemsmith
