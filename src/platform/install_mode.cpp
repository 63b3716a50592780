/*
 * Decides where the tool keeps its files and makes that folder the current one. Both entry points
 * first ask IsInstalledExecutable, and only an installed run uses UserDataFolder. A failure to
 * name, create or enter that folder falls back to the program's own folder and carries the reason
 * in the returned Status, so the tool still starts.
 */
#include "platform/install_mode.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/error_reason.h"
#include "platform/fs_path.h"
#include "platform/install_mode_words.h"
#include "platform/program_folder.h"

namespace itemsmith {
namespace {

// The program's own folder, entered: the behaviour of a build or unpacked run.
ToolFolder EnterProgramFolder(bool installed, Status problem) {
  ToolFolder result{ProgramFolder(), installed, std::move(problem)};
  EnterFolder(result.folder);
  return result;
}

}  // namespace

Utf8Text ToolFolderPath(const RunPaths& paths) {
  if (IsInstalledExecutable(paths.executable, paths.installedFolder)) {
    if (Utf8Text data = UserDataFolder(paths.dataHome, paths.home); !data.empty()) return data;
  }
  return ProgramFolder();
}

ToolFolder EnterToolFolder(const RunPaths& paths) {
  if (!IsInstalledExecutable(paths.executable, paths.installedFolder)) {
    return EnterProgramFolder(false, Status::Ok());
  }
  const Utf8Text data = UserDataFolder(paths.dataHome, paths.home);
  if (data.empty()) {
    return EnterProgramFolder(true, Status::Fail(ToolError::kNotFound, NoDataFolderMessage()));
  }
  std::error_code error;
  std::filesystem::create_directories(FsPath(data), error);
  // create_directories reports no error when the folder already exists; errno is read straight
  // after EnterFolder fails, before another call can change it.
  if (!error && !EnterFolder(data)) error.assign(errno, std::generic_category());
  if (error) {
    Utf8Text message =
        Utf8Text("无法使用存放本工具文件的文件夹 ") + Utf8Text(data) + Utf8Text("：");
    message += ErrorReasonText(error.value());
    message += OtherDataFolderAdvice();
    return EnterProgramFolder(true, Status(error, std::move(message)));
  }
  return {data, true, Status::Ok()};
}

}  // namespace itemsmith
