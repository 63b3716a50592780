#include "platform/install_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/program_folder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// A stand-in installation: <temp>/usr/bin/itemsmith and a home folder beside it.
struct Installation {
  Installation() {
    fs::create_directories(bin);
    WriteFile(executable, "");
    fs::create_directory(home);
  }
  TempFolder temp;
  std::string bin = temp.path + "/usr/bin";
  std::string executable = bin + "/itemsmith";
  std::string home = temp.path + "/home";
};

TEST(InstallMode, InstalledOnlyWhenTheExecutableSitsInTheInstalledBinFolder) {
  Installation install;
  fs::create_directory_symlink(install.temp.path + "/usr", install.temp.path + "/usr-link");
  fs::create_directories(install.temp.path + "/usr/bin/sub");
  fs::create_directories(install.temp.path + "/unpacked/usr/bin");
  WriteFile(install.temp.path + "/unpacked/usr/bin/itemsmith", "");
  const std::string& t = install.temp.path;
  struct Case {
    std::string executable;
    std::string bin;
    bool installed;
  };
  const Case cases[] = {
      {install.executable, install.bin, true},
      {install.executable, install.bin + "/", true},
      {t + "/usr-link/bin/itemsmith", install.bin, true},  // links resolved on both sides
      {install.executable, t + "/usr-link/bin", true},
      {t + "/unpacked/usr/bin/itemsmith", install.bin, false},  // a DESTDIR or a copy
      {t + "/usr/bin/sub/itemsmith", install.bin, false},
      {install.executable, t + "/usr", false},
      {install.executable, t + "/missing/bin", false},
      {install.executable, "", false},
      {"", install.bin, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInstalledExecutable(c.executable, c.bin), c.installed)
        << c.executable << " in " << c.bin;
  }
}

TEST(InstallMode, UserDataFolderFollowsTheXdgRules) {
  EXPECT_EQ(UserDataFolder("/data", "/home/u"), "/data/itemsmith");
  EXPECT_EQ(UserDataFolder("/data/", "/home/u"), "/data/itemsmith");
  EXPECT_EQ(UserDataFolder(nullptr, "/home/u"), "/home/u/.local/share/itemsmith");
  EXPECT_EQ(UserDataFolder("", "/home/u"), "/home/u/.local/share/itemsmith");
  EXPECT_EQ(UserDataFolder("relative", "/home/u"), "/home/u/.local/share/itemsmith");
  EXPECT_EQ(UserDataFolder(nullptr, nullptr), "");
  EXPECT_EQ(UserDataFolder("", "relative"), "");
}

// The state folder follows the same rules with its own variable and default, and never
// falls back to the data folder's variable.
TEST(InstallMode, UserStateFolderFollowsTheXdgRules) {
  struct Case {
    const char* xdgStateHome;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/state", "/home/u", "/state/itemsmith"},
      {"/state/", "/home/u", "/state/itemsmith"},
      {nullptr, "/home/u", "/home/u/.local/state/itemsmith"},
      {"", "/home/u", "/home/u/.local/state/itemsmith"},
      {"relative", "/home/u", "/home/u/.local/state/itemsmith"},
      {nullptr, nullptr, ""},
      {"", "relative", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserStateFolder(c.xdgStateHome, c.home), c.folder)
        << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

TEST(InstallMode, InstalledToolUsesAndEntersTheUsersDataFolder) {
  CurrentFolderGuard guard;
  Installation install;
  const std::string xdg = install.temp.path + "/xdg";

  // $XDG_DATA_HOME/itemsmith, created with its missing parents.
  ToolFolder chosen = EnterToolFolder({install.executable, install.bin, xdg.c_str(), nullptr});
  ASSERT_TRUE(chosen.problem.ok()) << chosen.problem.message();
  EXPECT_TRUE(chosen.installed);
  EXPECT_EQ(chosen.folder, xdg + "/itemsmith");
  EXPECT_TRUE(fs::is_directory(xdg + "/itemsmith"));
  EXPECT_EQ(fs::current_path(), xdg + "/itemsmith");

  // Without XDG_DATA_HOME: ~/.local/share/itemsmith; an existing folder is kept as it is.
  const std::string local = install.home + "/.local/share/itemsmith";
  fs::create_directories(local);
  WriteFile(local + "/qv_configure.ini", "[0]\r\n");
  chosen = EnterToolFolder({install.executable, install.bin, nullptr, install.home.c_str()});
  ASSERT_TRUE(chosen.problem.ok());
  EXPECT_EQ(chosen.folder, local);
  EXPECT_EQ(fs::current_path(), local);
  EXPECT_EQ(ReadFile(local + "/qv_configure.ini"), "[0]\r\n");
}

TEST(InstallMode, NameOutsideTheCodePageIsEnteredAndAnsweredAsItIs) {
  CurrentFolderGuard guard;
  Installation install;
  const std::string xdg = install.temp.path + "/表情😀";  // no code-page form for the emoji
  const ToolFolder chosen =
      EnterToolFolder({install.executable, install.bin, xdg.c_str(), nullptr});
  ASSERT_TRUE(chosen.problem.ok());
  EXPECT_EQ(chosen.folder, xdg + "/itemsmith");
  EXPECT_EQ(fs::current_path(), xdg + "/itemsmith");
}

TEST(InstallMode, BuildOrUnpackedRunKeepsTheProgramsFolder) {
  CurrentFolderGuard guard;
  Installation install;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string xdg = install.temp.path + "/xdg";
  // The test program is not in the stand-in bin folder: it runs as from a build folder.
  const ToolFolder chosen = EnterToolFolder({self.string(), install.bin, xdg.c_str(), nullptr});
  EXPECT_TRUE(chosen.problem.ok());
  EXPECT_FALSE(chosen.installed);
  EXPECT_EQ(chosen.folder, ProgramFolder());
  EXPECT_EQ(fs::current_path(), self.parent_path());
  EXPECT_FALSE(fs::exists(xdg));  // the user's data folder is left alone
}

TEST(InstallMode, UnusableDataFolderFallsBackToTheProgramsFolderAndSaysWhy) {
  CurrentFolderGuard guard;
  Installation install;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string blocked = install.temp.path + "/file";
  WriteFile(blocked, "");  // a file where the data folder's parent should be
  const struct {
    const char* xdg;
    const char* home;
    std::string inMessage;
  } cases[] = {
      {blocked.c_str(), nullptr, blocked + "/itemsmith"},
      {nullptr, nullptr, "HOME"},
  };
  for (const auto& c : cases) {
    const ToolFolder chosen = EnterToolFolder({install.executable, install.bin, c.xdg, c.home});
    EXPECT_FALSE(chosen.problem.ok());
    EXPECT_TRUE(chosen.installed);
    EXPECT_NE(chosen.problem.message().find(c.inMessage), std::string::npos)
        << chosen.problem.message();
    EXPECT_EQ(chosen.folder, ProgramFolder());
    EXPECT_EQ(fs::current_path(), self.parent_path());
  }
}

}  // namespace
}  // namespace itemsmith
