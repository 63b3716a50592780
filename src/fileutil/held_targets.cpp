#include "fileutil/held_targets.h"

#include <mutex>
#include <thread>
#include <vector>

#include "fileutil/target_locks.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace itemsmith {
namespace {

struct Entry {
  std::uint64_t id;
  std::thread::id thread;
  std::span<const LockedTarget> targets;
};

// One list for the process under a mutex, each entry marked with its thread, rather
// than a thread_local list: a TargetLocks that ends on another thread than the one that
// took it still removes its entry, so no entry outlives its targets.
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  std::uint64_t lastId = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The duplicate of the first target of this thread's newest registrations that `matches`.
template <typename Match>
UniqueFd DupFirst(const Match& matches) {
  Registry& registry = TheRegistry();
  const std::thread::id self = std::this_thread::get_id();
  // Under the mutex: the owner cannot close the descriptor while it is duplicated.
  std::lock_guard lock(registry.mutex);
  for (auto entry = registry.entries.rbegin(); entry != registry.entries.rend(); ++entry) {
    if (entry->thread != self) continue;
    for (const LockedTarget& target : entry->targets) {
      if (target.fd.valid() && matches(target)) {
        return DuplicateFile(target.fd.get());
      }
    }
  }
  return UniqueFd();
}

bool HoldsAny() {
  Registry& registry = TheRegistry();
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard lock(registry.mutex);
  for (const Entry& entry : registry.entries) {
    if (entry.thread == self) return true;
  }
  return false;
}

}  // namespace

HeldTargets::HeldTargets(std::span<const LockedTarget> targets) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  id_ = ++registry.lastId;
  registry.entries.push_back({id_, std::this_thread::get_id(), targets});
}

HeldTargets& HeldTargets::operator=(HeldTargets&& other) noexcept {
  if (this != &other) {
    Release();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void HeldTargets::Release() noexcept {
  if (id_ == 0) return;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.entries, [this](const Entry& entry) { return entry.id == id_; });
  id_ = 0;
}

UniqueFd DupHeldTarget(NativePathView path) {
  UniqueFd exact = DupFirst([&](const LockedTarget& target) { return target.path == path; });
  if (exact.valid() || path.empty() || !HoldsAny()) return exact;
  // Another spelling of a held file: compared by where the path leads now.
  NativePath canonical;
  if (RealPath(path, canonical)) return UniqueFd();
  return DupFirst([&](const LockedTarget& target) {
    return !target.canonical.empty() && target.canonical == canonical;
  });
}

}  // namespace itemsmith
