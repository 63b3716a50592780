#pragma once

// Temporary folders and whole-file reads and writes, for tests that touch the disk.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/posix_file.h"

namespace itemsmith {

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
struct TempFolder {
  TempFolder() {
    char name[] = "/tmp/itemsmith_test_XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();  // never fall back to a shared folder
    path = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string path;
};

// Restores the process's current folder when a test has changed it.
struct CurrentFolderGuard {
  CurrentFolderGuard() : saved(std::filesystem::current_path()) {}
  ~CurrentFolderGuard() { std::filesystem::current_path(saved); }
  std::filesystem::path saved;
};

// The whole file as core reads one; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::string content;
  ReadRegularFile(path.string(), content);
  return content;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace itemsmith
