#include "platform/install_mode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/code_page.h"
#include "platform/error_reason.h"
#include "platform/program_folder.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The program's own folder, entered: the behaviour of a build or unpacked run.
ToolFolder EnterProgramFolder(bool installed, Status problem) {
  ToolFolder result{ProgramFolder(), installed, std::move(problem)};
  EnterFolder(result.folder);
  return result;
}

}  // namespace

RunPaths CurrentRunPaths(Utf8Text installedBinFolder) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return {error ? Utf8Text() : executable.string(), std::move(installedBinFolder),
          std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
}

bool IsInstalledExecutable(const Utf8Text& executable, const Utf8Text& installedBinFolder) {
  if (executable.empty() || installedBinFolder.empty()) return false;
  std::error_code error;
  const fs::path program = fs::canonical(executable, error);
  if (error) return false;
  const fs::path bin = fs::canonical(installedBinFolder, error);
  if (error) return false;
  return program.parent_path() == bin;
}

Utf8Text UserDataFolder(const char* xdgDataHome, const char* home) {
  // Relative values are invalid by the XDG base-directory rules and are ignored.
  if (IsAbsolute(xdgDataHome)) return (fs::path(xdgDataHome) / "itemsmith").string();
  if (IsAbsolute(home)) return (fs::path(home) / ".local/share/itemsmith").string();
  return {};
}

Utf8Text UserStateFolder(const char* xdgStateHome, const char* home) {
  if (IsAbsolute(xdgStateHome)) return (fs::path(xdgStateHome) / "itemsmith").string();
  if (IsAbsolute(home)) return (fs::path(home) / ".local/state/itemsmith").string();
  return {};
}

NativePath CurrentUserStateFolder() {
  return UserStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

Utf8Text ToolFolderPath(const RunPaths& paths) {
  if (IsInstalledExecutable(paths.executable, paths.installedBinFolder)) {
    if (Utf8Text data = UserDataFolder(paths.xdgDataHome, paths.home); !data.empty()) return data;
  }
  return ProgramFolder();
}

ToolFolder EnterToolFolder(const RunPaths& paths) {
  if (!IsInstalledExecutable(paths.executable, paths.installedBinFolder)) {
    return EnterProgramFolder(false, Status::Ok());
  }
  const Utf8Text data = UserDataFolder(paths.xdgDataHome, paths.home);
  if (data.empty()) {
    return EnterProgramFolder(
        true, Status::Fail(ToolError::kNotFound,
                           Utf8Text("找不到存放本工具文件的文件夹：XDG_DATA_HOME 和 HOME "
                                    "都不是绝对路径。请设置 HOME 后重新启动本工具。")));
  }
  std::error_code error;
  fs::create_directories(data, error);
  if (!error && ::chdir(data.c_str()) != 0) error.assign(errno, std::generic_category());
  if (error) {
    Utf8Text message =
        Utf8Text("无法使用存放本工具文件的文件夹 ") + Utf8Text(data) + Utf8Text("：");
    message += ErrorReasonText(error.value());
    message += Utf8Text("。请让它成为可写的文件夹，或把 XDG_DATA_HOME 设为另一个文件夹。");
    return EnterProgramFolder(true, Status(error, std::move(message)));
  }
  return {data, true, Status::Ok()};
}

}  // namespace itemsmith
