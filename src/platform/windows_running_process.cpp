/*
 * Tells whether a process id names a live copy of this program by comparing program file names
 * read with QueryFullProcessImageNameW. ProcessName and IsRunningCopy each open the process with
 * limited query rights and close the handle before answering; IsRunningCopy compares against this
 * process's own name, read once.
 */
#include <windows.h>

#include "platform/running_process.h"
#include "platform/windows_text.h"

namespace itemsmith {

namespace {

// The file name of a process's program ("itemsmith.exe"), "" when it cannot be read.
std::string ProgramNameOf(HANDLE process) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &length)) {
      path.resize(length);
      break;
    }
    // Only a buffer too small is retried, doubling from MAX_PATH until it reaches 32768
    // characters; any other failure answers "".
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return NarrowPath(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string ProcessName(long pid) {
  // Ids outside 1 to 0x7fffffff are refused, so the cast to DWORD keeps the value.
  if (pid <= 0 || pid > 0x7fffffffL) return {};
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return {};
  std::string name = ProgramNameOf(process);
  CloseHandle(process);
  return name;
}

bool IsRunningCopy(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Refused: the process exists but belongs to someone the system shields from us.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD exitCode = 0;
  const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
  const std::string other = running ? ProgramNameOf(process) : std::string();
  CloseHandle(process);
  if (!running) return false;
  static const std::string self = ProcessName(CurrentProcessId());
  // When either name cannot be read, the process counts as a copy rather than as another program.
  return self.empty() || other.empty() || other == self;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace itemsmith
