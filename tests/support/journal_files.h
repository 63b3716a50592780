#pragma once

// Journals as a test writes them by hand: files recorded with the identity they have now.

#include <cstdint>
#include <string>

#include "entries/append_journal.h"
#include "platform/file_system.h"

namespace itemsmith {

// `path` recorded as a journal records it, with its device and inode as they are now
// (none when it cannot be looked at) and the sizes given.
inline JournalFile Recorded(const std::string& path, std::uint64_t sizeBefore,
                            std::uint64_t byteCount) {
  JournalFile file{path, sizeBefore, byteCount, true};
  FileFacts info;
  if (!FactsOfPath(path, info)) {
    file.device = info.device;
    file.inode = info.inode;
  }
  return file;
}

}  // namespace itemsmith
