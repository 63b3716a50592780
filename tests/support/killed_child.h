#pragma once

// Running work in a child process that dies by SIGKILL at a chosen moment: at a step of
// a journalled write or undo (fileutil/write_steps.h), or after a random time once the
// work has begun. The parent then looks at the files as the next start would find them.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "fileutil/write_steps.h"

namespace itemsmith {

// Where the child dies: at `step`, or `delayMicros` after it called `begin`.
struct KillAt {
  std::optional<WriteStep> step;
  int delayMicros = 0;
};

namespace killed_child {

inline WriteStep& Chosen() {
  static WriteStep step = WriteStep::kJournalWritten;
  return step;
}

inline void DieAtChosen(WriteStep step) {
  if (step == Chosen()) ::kill(::getpid(), SIGKILL);
}

}  // namespace killed_child

// Runs `work(begin)` in a child; `work` calls `begin()` right before the write or undo
// that is to be cut, after any writes that are only its setting. True when the child
// died by SIGKILL as `at` says; false when it ended otherwise (the step was never
// passed, or the work failed before it began).
inline bool KilledDuring(const KillAt& at,
                         const std::function<void(const std::function<void()>&)>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    const auto begin = [&] {
      if (at.step) {
        killed_child::Chosen() = *at.step;
        ObserveWriteSteps(&killed_child::DieAtChosen);
      } else {
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
      }
    };
    work(begin);
    ::close(ready[1]);        // a child that never began ends the parent's wait
    if (at.step) ::_exit(3);  // the step was never passed
    for (;;) ::pause();       // done before the kill: it still comes
  }
  ::close(ready[1]);
  char byte = 0;
  const bool begun = at.step || ::read(ready[0], &byte, 1) == 1;
  if (!at.step && begun && at.delayMicros > 0) {
    ::usleep(static_cast<useconds_t>(at.delayMicros));
  }
  ::close(ready[0]);
  if (!at.step) ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return begun && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace itemsmith
