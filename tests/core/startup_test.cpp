#include "tool/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// The form once start-up's answer is shown.
FormValues Shown(FormValues form, const Startup& startup) {
  ApplyFieldUpdates(startup.updates, form);
  return form;
}

TEST(Startup, FirstStartCreatesBothFilesAndNamesThem) {
  TempFolder temp;
  // The program's folder may be named in Chinese or Hangul; the files land under
  // that name.
  const std::string folder = temp.path + "/道具工具한글";
  fs::create_directory(folder);
  const FormValues before = DefaultFormValues();
  const Startup startup = PrepareStartup(before, folder, folder);
  const FormValues form = Shown(before, startup);

  EXPECT_EQ(form.clientFilePath, folder + "/itemInfo_Sak.lub");
  EXPECT_EQ(form.serverFilePath, folder + "/item_db.yml");
  for (const char* name : {"itemInfo_Sak.lub", "item_db.yml"}) {
    const fs::path file = FsPath(folder) / name;  // UTF-8 on every system
    ASSERT_TRUE(fs::is_regular_file(file)) << name;
    EXPECT_EQ(fs::file_size(file), 0u) << name;
  }
  // Only the path boxes change.
  EXPECT_EQ(startup.updates.paths.size(), 2u);
  EXPECT_TRUE(startup.updates.texts.empty());
  EXPECT_TRUE(startup.updates.checkedItems.empty());
  EXPECT_TRUE(startup.notices.empty());
}

TEST(Startup, LeavesTypedPathsAndExistingFilesAlone) {
  TempFolder temp;
  // A path the user typed is kept and never created.
  const std::string typed = temp.path + "/elsewhere/item_db.yml";
  // A default file that is already there keeps its content.
  std::ofstream(temp.path + "/itemInfo_Sak.lub", std::ios::binary) << "tbl = {}\r\n";
  FormValues before = DefaultFormValues();
  before.serverFilePath = typed;
  const Startup startup = PrepareStartup(before, temp.path, temp.path);
  const FormValues form = Shown(before, startup);

  EXPECT_EQ(form.serverFilePath, typed);
  EXPECT_FALSE(fs::exists(temp.path + "/elsewhere"));
  EXPECT_FALSE(fs::exists(temp.path + "/item_db.yml"));
  EXPECT_EQ(form.clientFilePath, temp.path + "/itemInfo_Sak.lub");
  EXPECT_EQ(fs::file_size(temp.path + "/itemInfo_Sak.lub"), 10u);
  EXPECT_TRUE(startup.notices.empty());
}

TEST(Startup, AFolderThatCannotBeWrittenGivesANoticePerFile) {
  TempFolder temp;
  // Tests run as root, so a file where the folder should be stands in for a
  // folder the user may not write.
  const std::string folder = temp.path + "/program";
  std::ofstream(folder, std::ios::binary) << "not a folder";
  const Startup startup = PrepareStartup(DefaultFormValues(), folder, folder);

  // Windows says a file in the folder's place is a missing path.
#ifdef _WIN32
  const std::string reason = "文件或文件夹不存在";
#else
  const std::string reason = "路径中的某一级不是文件夹";
#endif
  EXPECT_EQ(startup.notices, (std::vector<std::string>{
                                 folder + "/itemInfo_Sak.lub: " + reason,
                                 folder + "/item_db.yml: " + reason,
                             }));
  // The paths are still shown.
  const FormValues form = Shown(DefaultFormValues(), startup);
  EXPECT_EQ(form.serverFilePath, folder + "/item_db.yml");
  EXPECT_EQ(form.clientFilePath, folder + "/itemInfo_Sak.lub");
}

}  // namespace
}  // namespace itemsmith
