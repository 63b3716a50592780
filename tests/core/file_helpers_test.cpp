#include "fileutil/file_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "platform/install_mode.h"
#include "platform/program_folder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

TEST(FileHelpers, TellsFilesFromFoldersExactly) {
  TempFolder temp;
  WriteFile(temp.path + "/x1", "");
#ifndef _WIN32
  WriteFile(temp.path + "/y*", "");  // "*" and "?" are ordinary characters in a name
#endif
  fs::create_directory(temp.path + "/sub");
  struct Case {
    std::string path;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {temp.path + "/x1", true, false},
      {temp.path + "/sub", false, true},
      {temp.path + "/sub/", false, true},
      {temp.path + "/missing", false, false},
      {temp.path + "/x?", false, false},  // would match "x1" as a wildcard
      {temp.path + "/x*", false, false},
#ifndef _WIN32
      {temp.path + "/y*", true, false},  // Windows refuses such a name
#endif
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(IsFolder(c.path), c.folder) << c.path;
  }
}

TEST(FileHelpers, FolderOf) {
  TempFolder temp;
  struct Case {
    std::string path;
    std::string folder;
  };
  const Case cases[] = {
      {temp.path, temp.path},                         // an existing folder is its own folder
      {temp.path + "/item_db.yml", temp.path + "/"},  // whether or not the file exists
      {"/no/such/place/item_db.yml", "/no/such/place/"},
      {"a/b/", "a/b/"},
      {"item_db.yml", ""},
      {"", ""},
      {Utf8ToCodePage("数据/道具.yml"), Utf8ToCodePage("数据/")},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(FileHelpers, CreateFoldersMakesEveryMissingLevel) {
  TempFolder temp;
  CreateFolders(temp.path + "/a/b/c/");
  EXPECT_TRUE(fs::is_directory(temp.path + "/a/b/c"));
  CreateFolders(temp.path + "//d//e");
  EXPECT_TRUE(fs::is_directory(temp.path + "/d/e"));
  // A file in the way stops the levels below it; nothing is replaced.
  WriteFile(temp.path + "/f", "keep");
  CreateFolders(temp.path + "/f/g");
  EXPECT_EQ(ReadFile(temp.path + "/f"), "keep");
  CreateFolders("");  // nothing to do, and no crash
}

TEST(FileHelpers, EnsureFileCreatesNestedFoldersInTheFileSystemsEncoding) {
  TempFolder temp;
  const std::string path = temp.path + "/新建/한글/item_db.yml";
  EXPECT_EQ(EnsureFile(path, 0), 1);
  const fs::path onDisk = FsPath(temp.path) / FsPath("新建") / FsPath("한글") / "item_db.yml";
  ASSERT_TRUE(fs::is_regular_file(onDisk));
  EXPECT_EQ(fs::file_size(onDisk), 0u);
  EXPECT_TRUE(FileExists(path));

  EXPECT_EQ(EnsureFile(temp.path + "/sized", 4096), 1);
  EXPECT_EQ(fs::file_size(temp.path + "/sized"), 4096u);
}

TEST(FileHelpers, EnsureFileNeverTruncatesAnExistingFile) {
  TempFolder temp;
  const std::string path = temp.path + "/item_db.yml";
  WriteFile(path, "Body:\n  - Id: 1\n");
  EXPECT_EQ(EnsureFile(path, 0), 1);
  EXPECT_EQ(ReadFile(path), "Body:\n  - Id: 1\n");
}

TEST(FileHelpers, EnsureFileFailuresLeaveNothingBehind) {
  TempFolder temp;
  WriteFile(temp.path + "/file", "keep");
  fs::create_directory(temp.path + "/folder");
  struct Case {
    std::string path;
    long long size;
    int error;
  };
#ifdef _WIN32
  // Windows says a file in the folder's place is a missing path, and words a size no
  // volume takes in its own way.
  constexpr int kFileAsFolder = ENOENT, kTooLarge = 0;
#else
  constexpr int kFileAsFolder = ENOTDIR, kTooLarge = EFBIG;
#endif
  const Case cases[] = {
      {temp.path + "/file/x.yml", 0, kFileAsFolder},  // a file where a folder must be
      {temp.path + "/folder", 0, EISDIR},             // a folder is not an existing file
      {temp.path + "/negative", -1, EINVAL},
      {temp.path + "/huge", 1LL << 62, kTooLarge},  // created, then cannot take its size
      {"", 0, ENOENT},
  };
  for (const Case& c : cases) {
    const int answer = EnsureFile(c.path, c.size);
    if (c.error == 0) {
      EXPECT_NE(answer, kFileReady) << c.path;  // any reason, as long as it fails
    } else {
      EXPECT_EQ(answer, c.error) << c.path;
    }
  }
  EXPECT_EQ(ReadFile(temp.path + "/file"), "keep");
  EXPECT_FALSE(fs::exists(temp.path + "/negative"));
  EXPECT_FALSE(fs::exists(temp.path + "/huge"));  // removed again, no half-made file
}

TEST(FileHelpers, EnsureFileWithoutFolderUsesTheCurrentFolder) {
  TempFolder temp;
  CurrentFolderGuard guard;
  ASSERT_TRUE(EnterFolder(temp.path));
  EXPECT_EQ(EnsureFile("plain.yml", 0), 1);
  EXPECT_TRUE(fs::is_regular_file(temp.path + "/plain.yml"));
}

// The reasons the tool shows, in Chinese (platform/error_reason.h).
TEST(FileHelpers, ErrorTextIsTheToolsReason) {
  EXPECT_EQ(ErrorText(ENOENT), std::string("文件或文件夹不存在"));
  EXPECT_EQ(ErrorText(EISDIR), std::string("这是一个文件夹，不是文件"));
  EXPECT_EQ(ErrorText(EFBIG), std::string("文件超过了允许的大小上限"));
  EXPECT_EQ(ErrorText(EMFILE), std::string("本程序打开的文件太多"));
  EXPECT_EQ(SystemFailure(ENOSPC).message(), std::string("磁盘空间不足"));
}

TEST(ProgramFolder, IsTheExecutablesFolderAndCanBeEntered) {
  // /proc/self/exe, or GetModuleFileNameW on Windows.
  const fs::path executable = FsPath(CurrentRunPaths({}).executable);
  ASSERT_FALSE(executable.empty());
  const std::string folder = ProgramFolder();
  EXPECT_EQ(folder, FromFsPath(executable.parent_path()));
  EXPECT_NE(folder.back(), '/');
  EXPECT_NE(folder.back(), '\\');

  CurrentFolderGuard guard;
  TempFolder temp;
  ASSERT_TRUE(EnterFolder(temp.path));
  ASSERT_TRUE(EnterFolder(folder));
  EXPECT_EQ(fs::current_path(), executable.parent_path());
  EXPECT_FALSE(EnterFolder(temp.path + "/missing"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fs::current_path(), executable.parent_path());  // a refusal changes nothing

  // "." stands for the executable's folder.
  ASSERT_TRUE(EnterFolder(temp.path));
  ASSERT_TRUE(EnterFolder("."));
  EXPECT_EQ(fs::current_path(), executable.parent_path());
}

TEST(ProgramFolder, EnterFolderTakesTheFileSystemsNames) {
  CurrentFolderGuard guard;
  TempFolder temp;
  const std::string folder = temp.path + "/程序\U0001F3A9";
  fs::create_directory(FsPath(folder));
  ASSERT_TRUE(EnterFolder(folder));
  EXPECT_EQ(fs::current_path(), FsPath(folder));
}

}  // namespace
}  // namespace itemsmith
