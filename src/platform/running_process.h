#pragma once

// Whether a process that left a file behind may still be at work on it.

namespace itemsmith {

// True when a process with this id exists, whether or not we may signal it.
bool IsRunningProcess(long pid);

// This process's id.
long CurrentProcessId();

}  // namespace itemsmith
