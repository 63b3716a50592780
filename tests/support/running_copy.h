#pragma once

// A second running copy of this program, for tests of what a running copy's files are
// spared: a child that waits, killed and reaped at the end of its scope. A forked child
// keeps the parent's program name, as a copy started from the same binary has it; on
// Windows the test program is started again, suspended before it runs any of its code.
// (tests/core/running_copy.cpp, which keeps windows.h and its macros out of the tests.)

namespace itemsmith {

struct RunningCopy {
  RunningCopy();
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  long pid = 0;

 private:
  void* process_ = nullptr;  // Windows: the process's handle
};

}  // namespace itemsmith
