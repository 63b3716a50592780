/*
 * POSIX answers for install_mode.h. The executable is read from /proc/self/exe, and the run counts
 * as installed when the executable sits directly in the canonical bin folder. The data and state
 * folders follow the XDG rules, with HOME as the fallback, and the data-folder messages are given
 * their POSIX wording.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"
#include "platform/install_mode.h"
#include "platform/install_mode_words.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// Only a value that starts with "/" counts; null and "" do not.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// `base` joined with `tail`, a trailing "/" of `base` not doubled.
Utf8Text Joined(const char* base, const char* tail) {
  // path's operator/ adds a separator only when base lacks one, so "/home/u/" and "/home/u" both
  // give "/home/u/.local/share/itemsmith".
  return FromFsPath(FsPath(base) / FsPath(tail));
}

}  // namespace

RunPaths CurrentRunPaths(Utf8Text installedBinFolder) {
  std::error_code error;
  // A link that cannot be read leaves executable empty, which IsInstalledExecutable treats as not
  // installed.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return {error ? Utf8Text() : FromFsPath(executable), std::move(installedBinFolder),
          std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
}

bool IsInstalledExecutable(const Utf8Text& executable, const Utf8Text& installedBinFolder) {
  if (executable.empty() || installedBinFolder.empty()) return false;
  std::error_code error;
  const fs::path program = fs::canonical(FsPath(executable), error);
  if (error) return false;
  const fs::path bin = fs::canonical(FsPath(installedBinFolder), error);
  if (error) return false;
  // Both paths are canonical, so a bin folder reached through a link still matches, while a
  // program in a subfolder of bin does not.
  return program.parent_path() == bin;
}

Utf8Text UserDataFolder(const char* xdgDataHome, const char* home) {
  // Relative values are invalid by the XDG base-directory rules and are ignored.
  if (IsAbsolute(xdgDataHome)) return Joined(xdgDataHome, "itemsmith");
  if (IsAbsolute(home)) return Joined(home, ".local/share/itemsmith");
  return {};
}

Utf8Text UserStateFolder(const char* xdgStateHome, const char* home) {
  if (IsAbsolute(xdgStateHome)) return Joined(xdgStateHome, "itemsmith");
  if (IsAbsolute(home)) return Joined(home, ".local/state/itemsmith");
  return {};
}

NativePath CurrentUserStateFolder() {
  return UserStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

Utf8Text NoDataFolderMessage() {
  return Utf8Text(
      "找不到存放本工具文件的文件夹：XDG_DATA_HOME 和 HOME 都不是绝对路径。请设置 HOME "
      "后重新启动本工具。");
}

Utf8Text OtherDataFolderAdvice() {
  return Utf8Text("。请让它成为可写的文件夹，或把 XDG_DATA_HOME 设为另一个文件夹。");
}

}  // namespace itemsmith
