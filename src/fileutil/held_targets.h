#pragma once

// The target files a thread holds locked for a write, for the checks the write runs
// first: they read the file the write holds, not whatever the path names by then, so a
// file swapped away and back during the checks cannot be checked in the locked one's
// place. Every TargetLocks registers its targets here for the thread that took them,
// until it goes.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/posix_file.h"

namespace itemsmith {

struct LockedTarget;

// One registration of a TargetLocks' targets, for the thread that made it. Moving it
// moves the registration (the targets' storage must stay where it is, as a moved vector's
// elements do); it goes when its owner goes, from whichever thread that happens on.
class HeldTargets {
 public:
  HeldTargets() = default;
  explicit HeldTargets(std::span<const LockedTarget> targets);
  HeldTargets(HeldTargets&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  HeldTargets& operator=(HeldTargets&& other) noexcept;
  ~HeldTargets() { Release(); }

 private:
  void Release() noexcept;
  std::uint64_t id_ = 0;  // 0: nothing registered
};

// A duplicate of the locked descriptor of a target this thread holds that `path` (code
// page) names: exactly as given to TargetLocks::Take, or by the canonical path it resolves
// to now. Invalid when this thread holds no such target.
UniqueFd DupHeldTarget(NativePathView path);

}  // namespace itemsmith
