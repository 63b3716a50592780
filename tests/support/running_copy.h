#pragma once

// A second running copy of this program, for tests of what a running copy's files are
// spared: a child that waits, killed and reaped at the end of its scope. A forked child
// keeps the parent's program name, as a copy started from the same binary has it.

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace itemsmith {

#ifdef _WIN32
// On Windows: this program started again, suspended before it runs any of its code, and
// ended at the end of the scope.
struct RunningCopy {
  RunningCopy() {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (length == 0 || length >= MAX_PATH * 4 ||
        !CreateProcessW(self, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
      std::abort();
    }
    pid = static_cast<long>(process.dwProcessId);
  }
  ~RunningCopy() {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  PROCESS_INFORMATION process{};
  long pid = 0;
};
#else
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
#endif

}  // namespace itemsmith
