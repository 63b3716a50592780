#pragma once

// The server file's tail check for a file that keeps growing: entries sit indented
// under "Body:", so the last top-level line lies near the top and a plain check reads
// the whole file backwards at every insert. This memory keeps, per path, the state of
// the file at its last accepted check; when the file has only grown since, only the
// new bytes are looked at.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "validate/file_reading.h"
#include "validate/target_tail.h"

namespace itemsmith {

// Safe to share between threads.
class ServerTailMemory {
 public:
  // The answer `CheckServerFileTail(path, notices)` gives, reading only what was added
  // since the last accepted check when the file is the same one and only grew, with
  // its old end unchanged and no top-level line in what was added.
  Result<CodePageText> Check(std::string_view path, HeaderNoticeMemory& notices);

 private:
  struct Accepted {
    FileIdentity identity;
    std::string tail;  // the file's last bytes then, to tell growth from rewriting
  };

  std::mutex mutex_;
  std::map<std::string, Accepted, std::less<>> accepted_;
};

}  // namespace itemsmith
