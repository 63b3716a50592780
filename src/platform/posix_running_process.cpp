/*
 * Decides whether a process id still belongs to a running copy of this program. A null signal
 * first tests that the process exists, then the kernel's names for this process and the other one
 * are compared.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_file.h"
#include "platform/running_process.h"

namespace itemsmith {

std::string ProcessName(long pid) {
  std::string name;
  if (ReadRegularFile("/proc/" + std::to_string(pid) + "/comm", name).error) return {};
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

bool IsRunningCopy(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  // Signal 0 only probes. EPERM means the process exists but belongs to another user, so it still
  // counts as existing.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // Read on the first call only and kept for every later call.
  static const std::string self = ProcessName(CurrentProcessId());
  const std::string other = ProcessName(pid);
  // If either name cannot be read, the process counts as a match, so an existing process is never
  // taken for a stranger.
  return self.empty() || other.empty() || other == self;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace itemsmith
