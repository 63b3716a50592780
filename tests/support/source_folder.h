#pragma once

// Files of the source folder that tests read: fixtures and documentation.

#include <filesystem>
#include <string_view>

namespace itemsmith {

// The source folder's path is compiled into one file alone, so that a checkout in
// another folder recompiles that file and finds every other in the compiler cache.
std::filesystem::path SourceFolder();

inline std::filesystem::path FixturePath(std::string_view name) {
  return SourceFolder() / "tests/core/fixtures" / name;
}

}  // namespace itemsmith
