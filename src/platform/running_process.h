#pragma once

// Whether a process that left a file behind may still be at work on it.

#include <string>

namespace itemsmith {

// True when a process with this id exists and runs this same program, as the kernel
// names it (/proc/<pid>/comm). An id that a restart or a wrap-around has since given to
// another program is not ours: what our process left behind is stale. Where the name
// cannot be read, a process that exists is taken to be ours.
bool IsRunningCopy(long pid);

// This process's id.
long CurrentProcessId();

// The kernel's name of a running process ("" when it cannot be read).
std::string ProcessName(long pid);

}  // namespace itemsmith
