/*
 * Tests how the program decides whether it runs as an installed tool and which folder it then
 * works in. Installation builds a temporary tree with a bin folder, an empty executable file and a
 * home folder. The tests call IsInstalledExecutable, UserDataFolder and UserStateFolder with
 * explicit environment values, so the real environment never matters. They then call
 * EnterToolFolder, which picks a folder, makes it the current folder and reports any problem.
 * POSIX and Windows get separate rules under _WIN32, and each test that changes the current folder
 * declares a CurrentFolderGuard first.
 */
#include "platform/install_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "platform/program_folder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// A stand-in installation: <temp>/usr/bin/itemsmith and a home folder beside it.
struct Installation {
  // The executable is written empty because the cases only look at where the file lies, not at its
  // content.
  Installation() {
    fs::create_directories(FsPath(bin));
    WriteFile(executable, "");
    fs::create_directory(FsPath(home));
  }
  // temp must stay declared first: bin, executable and home are built from temp.path in
  // declaration order, so moving it below them would read an unset path.
  TempFolder temp;
  std::string bin = temp.path + "/usr/bin";
  std::string executable = bin + "/itemsmith";
  std::string home = temp.path + "/home";
};

// This running test program, as the decision sees it.
std::string Self() { return CurrentRunPaths({}).executable; }

// The path goes through FromFsPath so it compares equal to the strings the tests build the same
// way.
std::string CurrentFolder() { return FromFsPath(fs::current_path()); }

#ifndef _WIN32
// The executable counts as installed only when it lies directly in the bin folder, after links on
// both sides are resolved; a trailing slash on the folder is ignored.
TEST(InstallMode, InstalledOnlyWhenTheExecutableSitsInTheInstalledBinFolder) {
  Installation install;
  // The link to usr lets one case reach the executable through a different spelling of the same
  // folder.
  fs::create_directory_symlink(install.temp.path + "/usr", install.temp.path + "/usr-link");
  fs::create_directories(install.temp.path + "/usr/bin/sub");
  // A second tree with the same layout and a real itemsmith file, so its rejection depends on its
  // location and not on a missing file.
  fs::create_directories(install.temp.path + "/unpacked/usr/bin");
  WriteFile(install.temp.path + "/unpacked/usr/bin/itemsmith", "");
  const std::string& t = install.temp.path;
  struct Case {
    std::string executable;
    std::string bin;
    bool installed;
  };
  // The rejected cases cover a file one level too deep, the bin folder's parent given as the
  // folder, a folder that does not exist, and an empty value on either side.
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
  // The streamed text names the failing pair, since a bare true/false mismatch would not say which
  // row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(IsInstalledExecutable(c.executable, c.bin), c.installed)
        << c.executable << " in " << c.bin;
  }
}

// An absolute XDG_DATA_HOME is used with its trailing slash dropped: "/data/" gives
// "/data/itemsmith". An unset, empty or relative value falls back to HOME plus .local/share. With
// no usable value and no absolute HOME, the answer is an empty string.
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
  // xdgStateHome and home are raw pointers so that a row can stand for an unset variable with
  // nullptr.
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
  // A null char pointer is printed as "(unset)" because streaming a null const char* into an
  // ostream is undefined.
  for (const Case& c : cases) {
    EXPECT_EQ(UserStateFolder(c.xdgStateHome, c.home), c.folder)
        << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}
#else
// Installed means anywhere below Program Files, where the installer makes a folder of the
// program's own; names match without regard to case, and a folder whose name merely
// begins the same does not count.
TEST(InstallMode, InstalledOnlyWhenTheExecutableLiesBelowProgramFiles) {
  // The test folder is named Program Files so the case-blind and prefix checks run on a realistic
  // name.
  TempFolder temp;
  const std::string programs = temp.path + "\\Program Files";
  fs::create_directories(FsPath(programs + "\\itemsmith\\sub"));
  // "Program Files Old" begins like the installed folder but is a separate folder, so an
  // executable inside it must not count.
  fs::create_directories(FsPath(temp.path + "\\Program Files Old"));
  // One executable sits directly in the program's folder and one a level below it; both count,
  // unlike the single bin level on POSIX.
  for (const char* file : {"\\itemsmith\\itemsmith.exe", "\\itemsmith\\sub\\itemsmith.exe"}) {
    WriteFile(programs + file, "");
  }
  WriteFile(temp.path + "\\Program Files Old\\itemsmith.exe", "");
  // Forward slashes, a trailing backslash and an upper-case folder name are all accepted. A folder
  // below the executable, a missing folder and a missing file are all refused.
  struct Case {
    std::string executable;
    std::string folder;
    bool installed;
  } const cases[] = {
      {programs + "\\itemsmith\\itemsmith.exe", programs, true},
      {programs + "/itemsmith/itemsmith.exe", programs + "\\", true},
      {programs + "\\itemsmith\\sub\\itemsmith.exe", programs, true},
      {programs + "\\itemsmith\\itemsmith.exe", temp.path + "\\PROGRAM FILES", true},
      {temp.path + "\\Program Files Old\\itemsmith.exe", programs, false},
      {programs + "\\itemsmith\\itemsmith.exe", programs + "\\itemsmith\\sub", false},
      {programs + "\\itemsmith\\itemsmith.exe", temp.path + "\\missing", false},
      {programs + "\\itemsmith\\missing.exe", programs, false},
      {programs + "\\itemsmith\\itemsmith.exe", "", false},
      {"", programs, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInstalledExecutable(c.executable, c.folder), c.installed)
        << c.executable << " in " << c.folder;
  }
}

// %APPDATA% and %LOCALAPPDATA% count only when they name a drive or a share.
TEST(InstallMode, UserFoldersAreInsideAppDataFolders) {
  // Only a drive-rooted path or a UNC share counts. "C:" and "C:data" are drive-relative and
  // "\\data" has no drive, so each gives an empty result. The name is joined with a backslash even
  // after forward slashes, as the "d:/data" row shows.
  struct Case {
    const char* variable;
    const char* folder;
  } const cases[] = {
      {"C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Roaming\\itemsmith"},
      {"C:\\data\\", "C:\\data\\itemsmith"},
      {"d:/data", "d:/data\\itemsmith"},
      {"\\\\server\\share\\u", "\\\\server\\share\\u\\itemsmith"},
      {"C:", ""},
      {"C:data", ""},
      {"\\data", ""},
      {"relative", ""},
      {"", ""},
      {nullptr, ""},
  };
  // Both functions get the same variable and a valid home, yet an unusable variable still yields
  // empty, so on Windows home is never a fallback.
  for (const Case& c : cases) {
    const char* shown = c.variable ? c.variable : "(unset)";
    EXPECT_EQ(UserDataFolder(c.variable, "C:\\home"), c.folder) << shown;
    EXPECT_EQ(UserStateFolder(c.variable, "C:\\home"), c.folder) << shown;
  }
}
#endif

// The arguments are the executable, the bin folder, the XDG data variable and the home folder.
TEST(InstallMode, InstalledToolUsesAndEntersTheUsersDataFolder) {
  CurrentFolderGuard guard;
  Installation install;
  // The xdg folder is not created beforehand, so the call must make it and its parents itself.
  const std::string xdg = FromFsPath(FsPath(install.temp.path) / "xdg");

  // $XDG_DATA_HOME/itemsmith, created with its missing parents.
  ToolFolder chosen = EnterToolFolder({install.executable, install.bin, xdg.c_str(), nullptr});
  ASSERT_TRUE(chosen.problem.ok()) << chosen.problem.message();
  EXPECT_TRUE(chosen.installed);
  const std::string data = FromFsPath(FsPath(xdg) / "itemsmith");
  EXPECT_EQ(chosen.folder, data);
  EXPECT_TRUE(fs::is_directory(FsPath(data)));
  EXPECT_EQ(CurrentFolder(), data);
#ifndef _WIN32

  // Without XDG_DATA_HOME: ~/.local/share/itemsmith; an existing folder is kept as it is.
  const std::string local = install.home + "/.local/share/itemsmith";
  // The folder is made in advance and given a file, to check that entering an existing folder
  // leaves its content untouched.
  fs::create_directories(local);
  WriteFile(local + "/qv_configure.ini", "[0]\r\n");
  chosen = EnterToolFolder({install.executable, install.bin, nullptr, install.home.c_str()});
  ASSERT_TRUE(chosen.problem.ok());
  EXPECT_EQ(chosen.folder, local);
  EXPECT_EQ(fs::current_path(), local);
  EXPECT_EQ(ReadFile(local + "/qv_configure.ini"), "[0]\r\n");
#endif
}

// The emoji has no form in the code page, so the folder name can match only if it is made, entered
// and reported in UTF-8 throughout.
TEST(InstallMode, NameOutsideTheCodePageIsEnteredAndAnsweredAsItIs) {
  CurrentFolderGuard guard;
  Installation install;
  const std::string xdg =
      FromFsPath(FsPath(install.temp.path) / FsPath("表情😀"));  // no code-page form for the emoji
  const ToolFolder chosen =
      EnterToolFolder({install.executable, install.bin, xdg.c_str(), nullptr});
  ASSERT_TRUE(chosen.problem.ok()) << chosen.problem.message();
  const std::string data = FromFsPath(FsPath(xdg) / "itemsmith");
  EXPECT_EQ(chosen.folder, data);
  EXPECT_EQ(CurrentFolder(), data);
}

// Self() does not lie in install.bin, so the tool is not installed. It keeps ProgramFolder(),
// enters the test program's own folder and never creates the xdg folder.
TEST(InstallMode, BuildOrUnpackedRunKeepsTheProgramsFolder) {
  CurrentFolderGuard guard;
  Installation install;
  const std::string xdg = FromFsPath(FsPath(install.temp.path) / "xdg");
  // The test program is not in the stand-in bin folder: it runs as from a build folder.
  const ToolFolder chosen = EnterToolFolder({Self(), install.bin, xdg.c_str(), nullptr});
  EXPECT_TRUE(chosen.problem.ok());
  EXPECT_FALSE(chosen.installed);
  EXPECT_EQ(chosen.folder, ProgramFolder());
  EXPECT_EQ(CurrentFolder(), FromFsPath(FsPath(Self()).parent_path()));
  EXPECT_FALSE(fs::exists(FsPath(xdg)));  // the user's data folder is left alone
}

// Even when the data folder is unusable, installed stays true. The folder falls back to
// ProgramFolder() and the current folder becomes the test program's folder, not install.bin, while
// the problem names the cause.
TEST(InstallMode, UnusableDataFolderFallsBackToTheProgramsFolderAndSaysWhy) {
  CurrentFolderGuard guard;
  Installation install;
  const std::string blocked = install.temp.path + "/file";
  // A plain file at the xdg path makes creating xdg/itemsmith fail, and the message must name that
  // full path.
  WriteFile(blocked, "");  // a file where the data folder's parent should be
  const struct {
    const char* xdg;
    const char* home;
    std::string inMessage;
  } cases[] = {
      {blocked.c_str(), nullptr, FromFsPath(FsPath(blocked) / "itemsmith")},
#ifdef _WIN32
      {nullptr, nullptr, "APPDATA"},
#else
      {nullptr, nullptr, "HOME"},
#endif
  };
  // The second row gives neither a data variable nor a home, so the message must name the missing
  // environment variable for the platform.
  for (const auto& c : cases) {
    const ToolFolder chosen = EnterToolFolder({install.executable, install.bin, c.xdg, c.home});
    EXPECT_FALSE(chosen.problem.ok());
    EXPECT_TRUE(chosen.installed);
    EXPECT_NE(chosen.problem.message().find(c.inMessage), std::string::npos)
        << chosen.problem.message();
    EXPECT_EQ(chosen.folder, ProgramFolder());
    EXPECT_EQ(CurrentFolder(), FromFsPath(FsPath(Self()).parent_path()));
  }
}

}  // namespace
}  // namespace itemsmith
