#pragma once

// std::filesystem paths from and to NativePath. A NativePath holds UTF-8 on Windows,
// where a path built from a plain std::string would be read in the ANSI code page and
// lose every character outside it; the char8_t forms say UTF-8 on every system and
// keep the bytes as they are on POSIX.

#include <filesystem>
#include <string>

#include "platform/text_types.h"

namespace itemsmith {

inline std::filesystem::path FsPath(NativePathView path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline NativePath FromFsPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return NativePath(text.begin(), text.end());
}

}  // namespace itemsmith
