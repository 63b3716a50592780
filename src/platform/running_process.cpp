/*
 * Tests only whether a process with the id exists, using signal 0, where EPERM also counts as
 * existing.
 */
#include "platform/running_process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace itemsmith {

bool IsRunningProcess(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace itemsmith
