#pragma once

// Checks, before each write, that a target file has a place where an entry belongs
// (see validate/client_table_shape.h and validate/server_file_shape.h).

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
  bool FirstTime(NativePathView path);

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> shown_;
};

// The server file may receive an entry when FindServerFileShape finds a place for it:
// its last top-level line (at column 0, neither blank nor a "#" comment) is "Body:" or
// "Header:", or "Footer:" after "Body:" or "Header:", or it has no top-level line at
// all. In the last case the value is a notice naming the lines to add, the first time
// for that path; it is empty otherwise. Any other layout refuses with kBadTargetFile,
// naming the line and its number.
Result<Utf8Text> CheckServerFileTail(NativePathView path, HeaderNoticeMemory& notices);

// The refusal of a target file that has no place for an entry: names the file, says
// `detail` (code page) and that neither file is written.
Status BadTarget(NativePathView path, std::string_view detail);

// The notice for a server file without "Header:" and "Body:", naming the lines to add.
Utf8Text NoHeaderNotice(NativePathView path);

// The client file may receive a record when FindClientTableShape finds a place for it:
// nothing but blanks and Lua comments, a fragment whose last other bytes end a record
// ("}" then ",") or open a table ("{"), or a closed table `name = { ... }` followed by
// anything. Anything else refuses with kBadTargetFile, naming what the file ends with
// and its line.
Status CheckClientFileTail(NativePathView path);

}  // namespace itemsmith
