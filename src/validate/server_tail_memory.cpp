#include "validate/server_tail_memory.h"

#include <algorithm>

namespace itemsmith {
namespace {

// Bytes kept from the end of an accepted file: growth is trusted only while they are
// still the same, and they must hold the start of the old last line.
constexpr std::uint64_t kTailCheck = 4096;
constexpr std::uint64_t kLargestGrowth = 4u << 20;

// A line that starts at column 0 with something other than a blank or a comment. Only
// its first byte matters, so a line cut at the end of what was read is judged right.
bool StartsTopLevel(std::string_view line) {
  if (line.empty()) return false;
  const char first = line.front();
  return first != ' ' && first != '\t' && first != '#' && first != '\r' && first != '\n';
}

// Whether `added` (the bytes after `before`, the old end) starts any top-level line,
// or continues one: then the plain check has to judge the file.
bool AddsTopLevelLine(std::string_view before, std::string_view added) {
  const size_t lastBreak = before.rfind('\n');
  if (lastBreak == std::string_view::npos) return true;  // the old last line is not known whole
  // The old last line continues: its start decides, and "Body:" itself may not grow.
  if (StartsTopLevel(before.substr(lastBreak + 1))) return true;
  if (lastBreak + 1 == before.size() && StartsTopLevel(added)) return true;
  for (size_t at = added.find('\n'); at != std::string_view::npos; at = added.find('\n', at + 1)) {
    if (StartsTopLevel(added.substr(at + 1))) return true;
  }
  return false;
}

}  // namespace

Result<CodePageText> ServerTailMemory::Check(std::string_view path, HeaderNoticeMemory& notices) {
  std::lock_guard lock(mutex_);
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) {
    accepted_.erase(std::string(path));
    return s;
  }
  const FileIdentity now = file.identity();
  const auto known = accepted_.find(path);
  if (known != accepted_.end()) {
    const Accepted& was = known->second;
    const bool sameFile = now.device == was.identity.device && now.inode == was.identity.inode;
    // Much growth at once (another program's import) is read the plain way, in chunks.
    if (sameFile && now.size >= was.identity.size &&
        now.size - was.identity.size <= kLargestGrowth) {
      const std::uint64_t from = was.identity.size - was.tail.size();
      std::string bytes;
      if (Status s = file.ReadAt(from, now.size - from, bytes); !s) return s;
      const std::string_view before = std::string_view(bytes).substr(0, was.tail.size());
      const std::string_view added = std::string_view(bytes).substr(was.tail.size());
      if (before == was.tail && !AddsTopLevelLine(before, added)) {
        const std::uint64_t keep = std::min<std::uint64_t>(kTailCheck, bytes.size());
        known->second = {now, bytes.substr(bytes.size() - keep)};
        // The same last top-level line as before, or still none: a file without one
        // had its notice at its first accepted check, and it comes once per path.
        return CodePageText();
      }
    }
  }

  Result<CodePageText> checked = CheckServerFileTail(path, notices);
  if (!checked.ok()) {
    accepted_.erase(std::string(path));
    return checked;
  }
  // Remembered only when the file checked is still the one opened above.
  ReadOnlyFile again;
  std::string tail;
  const std::uint64_t keep = std::min<std::uint64_t>(kTailCheck, now.size);
  if (again.Open(path).ok() && again.identity() == now &&
      again.ReadAt(now.size - keep, keep, tail).ok()) {
    accepted_[std::string(path)] = {now, std::move(tail)};
  } else {
    accepted_.erase(std::string(path));
  }
  return checked;
}

}  // namespace itemsmith
