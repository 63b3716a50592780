/*
 * Keeps, for the whole process and under one mutex, a map from a file's (device, inode) to the
 * last writes noted for it. FindOwnWrite returns a noted write only when its before and after
 * sizes and modification times all match exactly.
 */
#include "entries/own_writes.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace itemsmith {
namespace {

constexpr size_t kKeptPerFile = 8;
constexpr size_t kKeptFiles = 64;

struct Registry {
  std::mutex mutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::deque<OwnWrite>> files;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void NoteOwnWrite(const OwnWrite& write) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Once 64 files are kept, a new file evicts the entry with the smallest (device, inode) key, not
  // the oldest one.
  if (registry.files.size() >= kKeptFiles &&
      !registry.files.contains({write.device, write.inode})) {
    registry.files.erase(registry.files.begin());
  }
  std::deque<OwnWrite>& writes = registry.files[{write.device, write.inode}];
  writes.push_back(write);
  // At most eight writes stay per file, the oldest dropped first.
  if (writes.size() > kKeptPerFile) writes.pop_front();
}

std::optional<OwnWrite> FindOwnWrite(std::uint64_t device, std::uint64_t inode,
                                     std::uint64_t sizeBefore, std::int64_t modifiedBefore,
                                     std::uint64_t sizeAfter, std::int64_t modifiedAfter) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.files.find({device, inode});
  if (found == registry.files.end()) return std::nullopt;
  for (const OwnWrite& write : found->second) {
    if (write.sizeBefore == sizeBefore && write.modifiedBefore == modifiedBefore &&
        write.sizeAfter == sizeAfter && write.modifiedAfter == modifiedAfter) {
      return write;
    }
  }
  return std::nullopt;
}

}  // namespace itemsmith
