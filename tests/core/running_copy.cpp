/*
 * Starts a second process that stays alive but does nothing while the object lives, and publishes
 * its id in pid; the destructor kills that process and waits for it, so afterwards the id names an
 * ended process.
 */
#include "support/running_copy.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

namespace itemsmith {

#ifdef _WIN32

RunningCopy::RunningCopy() {
  std::wstring self(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (length == 0 || length >= self.size()) std::abort();
  self.resize(length);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Suspended, this copy of the executable never runs any test code.
  if (!CreateProcessW(self.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process)) {
    std::abort();
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  pid = static_cast<long>(process.dwProcessId);
}

RunningCopy::~RunningCopy() {
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
}

#else

RunningCopy::RunningCopy() {
  const pid_t child = ::fork();
  if (child == 0) {
    // The forked child only waits for signals until SIGKILL ends it.
    for (;;) ::pause();
  }
  if (child < 0) std::abort();
  pid = child;
}

RunningCopy::~RunningCopy() {
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  int status = 0;
  ::waitpid(static_cast<pid_t>(pid), &status, 0);
}

#endif

}  // namespace itemsmith
