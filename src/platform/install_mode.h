#pragma once

// Where the tool keeps its three files (the configuration and the two default item
// files). Run from its build folder or unpacked anywhere, the tool keeps them in its own
// folder. Installed, its folder is a system one such as /usr/bin or C:\Program Files
// that a user cannot write, so it keeps them in the user's data folder instead. Which
// case applies is decided from where the executable sits, never from a guess at
// writability. One implementation per system: posix_install_mode.cpp (the XDG folders)
// and windows_install_mode.cpp (%APPDATA% and %LOCALAPPDATA%).

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// What the decision is made from; CurrentRunPaths gives the running process's.
// Paths and variables are UTF-8 on Windows.
struct RunPaths {
  Utf8Text executable;  // the running program file
  // POSIX: the bin folder of the prefix the program was built for; Windows: the
  // Program Files folder (%ProgramFiles%), where the installer puts the program.
  Utf8Text installedFolder;
  const char* dataHome = nullptr;  // $XDG_DATA_HOME or %APPDATA%, null when unset
  const char* home = nullptr;      // $HOME, null when unset; not used on Windows
};

// The running process's paths. `installedBinFolder` is the POSIX build's prefix; on
// Windows the installed folder is read from %ProgramFiles% instead, and the variables
// are read once per process.
RunPaths CurrentRunPaths(Utf8Text installedBinFolder);

// POSIX: true when the executable lies directly in the installed bin folder. Windows:
// true when it lies anywhere below the installed folder. Both are compared as real paths
// (links resolved); a path that cannot be resolved counts as not installed.
bool IsInstalledExecutable(const Utf8Text& executable, const Utf8Text& installedFolder);

// POSIX: "$XDG_DATA_HOME/itemsmith" when XDG_DATA_HOME is an absolute path, else
// "$HOME/.local/share/itemsmith". Windows: "%APPDATA%\itemsmith" when APPDATA is an
// absolute path ("C:\", "C:/", "\\server"); `home` is not used. "" when none is usable.
Utf8Text UserDataFolder(const char* dataHome, const char* home);

// Where the tool keeps what only this user's runs need between runs and no one edits
// (the journals of appends under way). POSIX: "$XDG_STATE_HOME/itemsmith" when
// XDG_STATE_HOME is an absolute path, else "$HOME/.local/state/itemsmith". Windows:
// "%LOCALAPPDATA%\itemsmith", which is never roamed to other machines. "" when none is
// usable. Not the folder of the configuration, which several users or copies may share.
Utf8Text UserStateFolder(const char* stateHome, const char* home);

// UserStateFolder of this process's environment; "" when there is none.
NativePath CurrentUserStateFolder();

struct ToolFolder {
  NativePath folder;  // as ProgramFolder answers it, or the user's data folder
  bool installed = false;
  Status problem;  // why the user's data folder could not be used; `folder` is then the
                   // program's folder
};

// Picks the tool's folder and makes it the current folder, so relative paths typed into
// the path boxes resolve there. Not installed: ProgramFolder, entered. Installed: the
// user's data folder, created when missing.
ToolFolder EnterToolFolder(const RunPaths& paths);

// The folder EnterToolFolder would pick (UTF-8), without creating or entering it: where
// the window keeps its configuration, for the command line to read.
Utf8Text ToolFolderPath(const RunPaths& paths);

}  // namespace itemsmith
