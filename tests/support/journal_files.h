#pragma once

// Journals as a test writes them by hand: files recorded with the identity they have now.

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "entries/append_journal.h"

namespace itemsmith {

// `path` recorded as a journal records it, with its device and inode as they are now
// (none when it cannot be looked at) and the sizes given.
inline JournalFile Recorded(const std::string& path, std::uint64_t sizeBefore,
                            std::uint64_t byteCount) {
  JournalFile file{path, sizeBefore, byteCount, true};
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    file.device = static_cast<std::uint64_t>(info.st_dev);
    file.inode = static_cast<std::uint64_t>(info.st_ino);
  }
  return file;
}

}  // namespace itemsmith
