#pragma once

// The target files of one write, opened once and locked against other copies of the
// tool from the write's first check to its last byte: flock(LOCK_EX) on a descriptor
// of each file, taken in the order of device and inode, so that two writers locking
// the same files never wait for each other crosswise. The appends then go through the
// locked descriptors, after checking that each path still names the file locked, so
// what was checked is what is written. While it lives, the checks on its thread read the
// locked files (HeldTargets).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "fileutil/held_targets.h"
#include "platform/posix_file.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// How long a writer waits for another program's lock before it gives up.
inline constexpr std::chrono::milliseconds kTargetLockWait{30000};

struct LockWait {
  std::chrono::milliseconds limit = kTargetLockWait;
  // Told once per write, with "另一个程序正在写入 <path>，等待它完成…", when a lock is
  // held elsewhere and the writer starts to wait for it.
  std::function<void(const Utf8Text& notice)> waiting;
  // What the refusal after `limit` says was not done (UTF-8).
  std::string_view notDoneUtf8 = "本次未写入";
};

// One target as opened for the write.
struct LockedTarget {
  NativePath path;       // as given
  NativePath canonical;  // realpath(path); empty when it did not resolve
  UniqueFd fd;           // read-write, appending, locked; invalid when `failure` says why
  Status failure;        // "<path>: 无法打开：<reason>", or not a regular file
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // Ok while the path (and its canonical form) still name the locked file; else
  // "<path> 在检查之后被另一个程序替换了，本次未写入：请重新插入".
  Status StillNamed() const;
};

// Owns the opened targets and their locks, and their registration for the thread that
// took them; all go when it goes.
class TargetLocks {
 public:
  TargetLocks() = default;
  TargetLocks(TargetLocks&&) noexcept = default;
  TargetLocks& operator=(TargetLocks&& other) noexcept;

  // Opens every path of `paths` that names a regular file and locks it,
  // without blocking first; a lock held elsewhere is waited for, up to `wait.limit`.
  // A path that cannot be opened is kept with its failure, unlocked. Fails only when
  // a lock stayed held elsewhere: then nothing is locked, and the status names the file.
  static Result<TargetLocks> Take(const std::vector<NativePath>& paths, const LockWait& wait = {});

  // The target opened for the `index`th path given to Take.
  const LockedTarget& at(size_t index) const { return targets_[index]; }
  // The target opened for `path`, or nullptr.
  const LockedTarget* Find(NativePathView path) const;
  // Ok while every opened target is still named by its path.
  Status StillNamed() const;

 private:
  std::vector<LockedTarget> targets_;
  // Last, so that it goes first: no check finds a descriptor while it is closed.
  HeldTargets held_;
};

}  // namespace itemsmith
