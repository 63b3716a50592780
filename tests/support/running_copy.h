#pragma once

// A second running copy of this program, for tests of what a running copy's files are
// spared: a child that waits, killed and reaped at the end of its scope. A forked child
// keeps the parent's program name, as a copy started from the same binary has it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace itemsmith {

struct RunningCopy {
  RunningCopy() : pid(::fork()) {
    if (pid == 0) {
      for (;;) ::pause();
    }
    if (pid < 0) std::abort();
  }
  ~RunningCopy() {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, 0);
  }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  long pid;
};

}  // namespace itemsmith
