#include "fileutil/target_locks.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <tuple>

#include "fileutil/file_helpers.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace itemsmith {
namespace {

constexpr std::chrono::milliseconds kLockPoll{20};

// Resolves `path` once and opens the file it names for appending. Only a regular file is
// kept open: nothing else can be locked, checked and cut back alike. A FIFO without a
// reader must not hang the open.
LockedTarget OpenTarget(const NativePath& path) {
  LockedTarget target;
  target.path = path;
  if (path.empty()) {
    target.failure = Status::FromErrno(ENOENT, Utf8Text("文件路径为空，请填写目标文件路径"));
    return target;
  }
  const auto fail = [&](int code) {
    target.fd.Reset();
    target.failure =
        Status::FromErrno(code, Utf8Text(path) + Utf8Text(": 无法打开：") + ErrorText(code));
    return std::move(target);
  };
  if (const std::error_code error = RealPath(path, target.canonical)) {
    return fail(error.value());
  }
  target.fd = OpenFile(target.canonical, O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!target.fd.valid()) return fail(errno);
  FileFacts info;
  if (const std::error_code error = FactsOfOpenFile(target.fd.get(), info)) {
    return fail(error.value());
  }
  if (!info.regular) {
    target.fd.Reset();
    target.failure = Status::Fail(ToolError::kBadTargetFile,
                                  Utf8Text(path) + Utf8Text(": 不是普通文件，无法追加"));
    return target;
  }
  ClearNonBlocking(target.fd.get());
  target.device = info.device;
  target.inode = info.inode;
  return target;
}

// Locks one file, waiting for another program's lock until `deadline`. A file system
// that cannot lock at all is written unlocked, as before locks existed.
Status LockOne(const LockedTarget& target, const LockWait& wait,
               std::chrono::steady_clock::time_point deadline, bool& told) {
  for (;;) {
    const LockAttempt attempt = TryLockFile(target.fd.get());
    if (attempt != LockAttempt::kHeldElsewhere) return Status::Ok();
    if (!told && wait.waiting) {
      wait.waiting(Utf8Text("另一个程序正在写入 ") + Utf8Text(target.path) +
                   Utf8Text("，等待它完成…"));
    }
    told = true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Status::Fail(ToolError::kTooLarge,
                          Utf8Text("另一个程序正在写入 ") + Utf8Text(target.path) + Utf8Text("，") +
                              Utf8Text(wait.notDoneUtf8) + Utf8Text("：请稍后再试"));
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockPoll, deadline - now));
  }
}

}  // namespace

Status LockedTarget::StillNamed() const {
  if (!fd.valid()) return Status::Ok();
  for (const NativePath& name : {path, canonical}) {
    FileFacts info;
    if (FactsOfPath(name, info) || info.device != device || info.inode != inode) {
      return Status::Fail(
          ToolError::kChangedSince,
          Utf8Text(path) + Utf8Text(" 在检查之后被另一个程序替换了，本次未写入：请重新插入"));
    }
  }
  return Status::Ok();
}

Result<TargetLocks> TargetLocks::Take(const std::vector<NativePath>& paths, const LockWait& wait) {
  TargetLocks locks;
  std::vector<const LockedTarget*> order;
  locks.targets_.reserve(paths.size());
  for (const NativePath& path : paths) locks.targets_.push_back(OpenTarget(path));
  for (const LockedTarget& target : locks.targets_) {
    if (target.fd.valid()) order.push_back(&target);
  }
  const auto key = [](const LockedTarget* t) { return std::tie(t->device, t->inode); };
  std::sort(order.begin(), order.end(),
            [&](const LockedTarget* a, const LockedTarget* b) { return key(a) < key(b); });
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  bool told = false;
  for (size_t i = 0; i < order.size(); ++i) {
    // One file named twice is locked once: a second lock on it would wait for the first.
    if (i > 0 && key(order[i]) == key(order[i - 1])) continue;
    if (Status locked = LockOne(*order[i], wait, deadline, told); !locked.ok()) return locked;
  }
  // The elements stay where they are when the vector moves into the caller's result.
  locks.held_ = HeldTargets(locks.targets_);
  return locks;
}

TargetLocks& TargetLocks::operator=(TargetLocks&& other) noexcept {
  if (this == &other) return *this;
  held_ = HeldTargets();  // before the targets it names are closed
  targets_ = std::move(other.targets_);
  held_ = std::move(other.held_);
  return *this;
}

const LockedTarget* TargetLocks::Find(NativePathView path) const {
  for (const LockedTarget& target : targets_) {
    if (target.path == path) return &target;
  }
  return nullptr;
}

Status TargetLocks::StillNamed() const {
  for (const LockedTarget& target : targets_) {
    if (Status named = target.StillNamed(); !named.ok()) return named;
  }
  return Status::Ok();
}

}  // namespace itemsmith
