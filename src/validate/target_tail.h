#pragma once

// Checks, before each append, that the end of a target file is a place where an
// appended entry belongs. Only the file's tail is read: the server file backwards up
// to its last top-level line, the client file's last 64 KiB.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace itemsmith {

// Remembers which server files the "no Header:/Body:" notice was shown for, so it is
// shown once per path. Safe to share between threads.
class HeaderNoticeMemory {
 public:
  // True the first time it is asked about `path`.
  bool FirstTime(std::string_view path);

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> shown_;
};

// The server file may receive an entry when its last top-level line (at column 0,
// neither blank nor a "#" comment) is "Body:", or when it has no top-level line at
// all. In the second case the value is a notice naming the lines to add, the first
// time for that path; it is empty otherwise. Any other last top-level line refuses
// with kBadTargetFile, naming the line and its number.
Result<CodePageText> CheckServerFileTail(std::string_view path, HeaderNoticeMemory& notices);

// The client file may receive a record when it holds nothing but blanks and Lua
// comments, or when its last other bytes end a record ("}" then ",") or open a table
// ("{"). Anything else refuses with kBadTargetFile, naming what the file ends with and
// its line.
Status CheckClientFileTail(std::string_view path);

}  // namespace itemsmith
