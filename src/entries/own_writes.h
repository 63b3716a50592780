#pragma once

// The tool's own recent writes to each file, by identity, so that what remembers a
// file's state between presses (its shape, its identifiers) can follow a write of ours
// without reading the file again: an insertion moves everything after its point by the
// bytes it put in, which looks like "changed in the middle" from outside.

#include <cstdint>
#include <optional>

namespace itemsmith {

// One write: the file (device, inode) went from `sizeBefore` bytes, modified at
// `modifiedBefore` (ns), to `sizeAfter` bytes at `modifiedAfter`, by `inserted` bytes
// put in at `offset` (the old size for an append).
struct OwnWrite {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t sizeBefore = 0;
  std::int64_t modifiedBefore = 0;
  std::uint64_t offset = 0;
  std::uint64_t inserted = 0;
  std::uint64_t sizeAfter = 0;
  std::int64_t modifiedAfter = 0;
};

// Remembers `write` (the last few per file). Any thread.
void NoteOwnWrite(const OwnWrite& write);

// The write of ours that took the file (device, inode) from size `sizeBefore` at
// `modifiedBefore` to `sizeAfter` at `modifiedAfter`, if there was one.
std::optional<OwnWrite> FindOwnWrite(std::uint64_t device, std::uint64_t inode,
                                     std::uint64_t sizeBefore, std::int64_t modifiedBefore,
                                     std::uint64_t sizeAfter, std::int64_t modifiedAfter);

}  // namespace itemsmith
