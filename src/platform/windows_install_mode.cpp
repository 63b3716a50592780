#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fs_path.h"
#include "platform/install_mode.h"
#include "platform/install_mode_words.h"
#include "platform/windows_text.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// An environment variable as UTF-8 (the wide environment: the narrow one is in the ANSI
// code page); nullopt when unset.
std::optional<Utf8Text> Variable(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  if (value == nullptr) return std::nullopt;
  return NarrowPath(value);
}

const char* PointerTo(const std::optional<Utf8Text>& value) {
  return value ? value->c_str() : nullptr;
}

// "C:\", "C:/" or "\\server": a path that names its drive or share. "C:" alone and "\x"
// depend on the current folder.
bool IsAbsolute(const char* path) {
  if (path == nullptr) return false;
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  if (letter && path[1] == ':' && separator(path[2])) return true;
  return separator(path[0]) && separator(path[1]);
}

Utf8Text Joined(const char* base, const char* tail) {
  return FromFsPath(FsPath(base) / FsPath(tail));
}

// The running program file, "" when the system does not say.
Utf8Text ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return NarrowPath(std::wstring_view(path.data(), length));
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

// File names on Windows match without regard to case.
bool SameName(const fs::path& a, const fs::path& b) {
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                              static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

RunPaths CurrentRunPaths(Utf8Text /*installedBinFolder*/) {
  // Read once: the pointers in the answer must outlive every copy of it.
  static const std::optional<Utf8Text> appData = Variable(L"APPDATA");
  static const std::optional<Utf8Text> programFiles = Variable(L"ProgramFiles");
  return {ExecutablePath(), programFiles.value_or(Utf8Text()), PointerTo(appData), nullptr};
}

bool IsInstalledExecutable(const Utf8Text& executable, const Utf8Text& installedFolder) {
  if (executable.empty() || installedFolder.empty()) return false;
  std::error_code error;
  const fs::path program = fs::canonical(FsPath(executable), error);
  if (error) return false;
  const fs::path folder = fs::canonical(FsPath(installedFolder), error);
  if (error) return false;
  // Below the folder at any depth: the installer makes a folder of the program's own there.
  const fs::path parent = program.parent_path();
  const auto end = folder.end();
  auto inFolder = std::mismatch(folder.begin(), end, parent.begin(), parent.end(), SameName).first;
  while (inFolder != end && inFolder->empty()) ++inFolder;  // a trailing separator
  return inFolder == end;
}

Utf8Text UserDataFolder(const char* dataHome, const char* /*home*/) {
  if (IsAbsolute(dataHome)) return Joined(dataHome, "itemsmith");
  return {};
}

Utf8Text UserStateFolder(const char* stateHome, const char* /*home*/) {
  if (IsAbsolute(stateHome)) return Joined(stateHome, "itemsmith");
  return {};
}

NativePath CurrentUserStateFolder() {
  return UserStateFolder(PointerTo(Variable(L"LOCALAPPDATA")), nullptr);
}

Utf8Text NoDataFolderMessage() {
  return Utf8Text(
      "找不到存放本工具文件的文件夹：APPDATA 不是绝对路径。请设置 APPDATA 后重新启动本工具。");
}

Utf8Text OtherDataFolderAdvice() {
  return Utf8Text("。请让它成为可写的文件夹，或把 APPDATA 设为另一个文件夹。");
}

}  // namespace itemsmith
