#include "platform/install_mode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/code_page.h"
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

ToolFolder EnterToolFolder(const RunPaths& paths) {
  if (!IsInstalledExecutable(paths.executable, paths.installedBinFolder)) {
    return EnterProgramFolder(false, Status::Ok());
  }
  const Utf8Text data = UserDataFolder(paths.xdgDataHome, paths.home);
  if (data.empty()) {
    return EnterProgramFolder(
        true, Status::Fail(ToolError::kNotFound,
                           Utf8ToCodePage("no folder for the tool's files: neither "
                                          "XDG_DATA_HOME nor HOME names an absolute path; "
                                          "set HOME and start the tool again")));
  }
  std::error_code error;
  fs::create_directories(data, error);
  if (!error && ::chdir(data.c_str()) != 0) error.assign(errno, std::generic_category());
  if (error) {
    Utf8Text message = "cannot use the folder for the tool's files ";
    message.append(data).append(": ").append(error.message());
    message.append("; make it a writable folder or set XDG_DATA_HOME to another one");
    return EnterProgramFolder(true, Status(error, Utf8ToCodePage(message)));
  }
  // A name the code page cannot hold would point elsewhere once converted; "." stands for
  // the folder, which is now current.
  CodePageText folder = Utf8ToCodePage(data);
  if (CodePageToUtf8(folder) != data) return {".", true, Status::Ok()};
  return {std::move(folder), true, Status::Ok()};
}

}  // namespace itemsmith
