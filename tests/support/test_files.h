#pragma once

// Temporary folders and whole-file reads and writes, for tests that touch the disk.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/fs_path.h"
#include "platform/posix_file.h"

namespace itemsmith {

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
struct TempFolder {
  TempFolder() {
#ifdef _WIN32
    // Windows has no mkdtemp: a random name in the user's temporary folder, taken only
    // where no folder of that name exists yet.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; path.empty(); ++attempt) {
      if (attempt == 100) std::abort();  // never fall back to a shared folder
      const std::filesystem::path name = base / ("itemsmith_test_" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) path = FromFsPath(name);
    }
#else
    char name[] = "/tmp/itemsmith_test_XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();  // never fall back to a shared folder
    path = name;
#endif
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
  ReadRegularFile(FromFsPath(path), content);
  return content;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The same for a path as core holds it (NativePath): UTF-8 on Windows, where a
// std::filesystem::path made from a plain string would be read in the ANSI code page.
inline std::string ReadFile(const std::string& path) { return ReadFile(FsPath(path)); }
inline std::string ReadFile(const char* path) { return ReadFile(FsPath(path)); }
inline void WriteFile(const std::string& path, std::string_view bytes) {
  WriteFile(FsPath(path), bytes);
}
inline void WriteFile(const char* path, std::string_view bytes) { WriteFile(FsPath(path), bytes); }

}  // namespace itemsmith
