#pragma once

// The lines of a file walked from the last one backwards, a block at a time, and what
// the server file's checks ask of a line: shared by the tail check and the server file's
// shape.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "entries/item_format.h"
#include "platform/status.h"
#include "validate/file_reading.h"

namespace itemsmith {

// What the checks look at of a line: the start decides whether it is top-level and
// whether it is "Body:", and a message quotes no more.
inline constexpr std::uint64_t kLineHead = 4096;

// A line of the file, as far as the checks look at it: its first bytes (all of them
// for a line of up to kLineHead bytes) without the line break, and where it starts.
struct FileLine {
  std::string text;
  std::uint64_t offset = 0;
  bool cut = false;  // the line is longer than `text`
};

// A line as the backward walk shows it, pointing into its buffers.
struct LineView {
  std::string_view text;
  std::uint64_t offset = 0;
  bool cut = false;

  FileLine Copy() const { return FileLine{std::string(text), offset, cut}; }
};

inline std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

inline bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A top-level line starts at column 0 and is neither blank nor a comment.
inline bool IsTopLevel(std::string_view line) {
  if (line.empty() || IsBlankLine(line)) return false;
  const char first = line.front();
  return first != ' ' && first != '\t' && first != '#';
}

// "Body:" with nothing after it but blanks or a comment.
inline bool IsBodyLine(std::string_view line) {
  if (!line.starts_with(kServerBodyLine)) return false;
  const std::string_view rest = line.substr(kServerBodyLine.size());
  const size_t next = rest.find_first_not_of(" \t");
  return next == std::string_view::npos || rest[next] == '#';
}

// "#Body:" or "# Body:": a body line that was commented out.
inline bool IsCommentedBodyLine(std::string_view line) {
  if (line.empty() || line.front() != '#') return false;
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '#')) line.remove_prefix(1);
  return IsBodyLine(line);
}

// The line from `lineStart` to `lineEnd` as far as kLineHead bytes, when it starts in
// `block` (read from `blockStart`); `next` holds the bytes that follow the block.
inline LineView ViewLine(std::string_view block, std::uint64_t blockStart, std::string_view next,
                         std::uint64_t lineStart, std::uint64_t lineEnd, std::string& joined) {
  const std::uint64_t length = lineEnd - lineStart;
  const auto wanted = static_cast<size_t>(std::min(length, kLineHead));
  const std::string_view here = block.substr(static_cast<size_t>(lineStart - blockStart));
  LineView line{here.substr(0, wanted), lineStart, length > kLineHead};
  if (here.size() < wanted) {
    joined.assign(here);
    joined.append(next.substr(0, wanted - here.size()));
    line.text = joined;
  }
  return line;
}

// Walks the file's lines from the last one backwards, a block at a time, until `stop`
// returns true for a line. Returns that line, or nothing. Each block is searched once
// and a line's first kLineHead bytes at the most are copied, so the walk is linear in
// what it passes over, whatever the length of the lines.
template <typename Stop>
Result<std::optional<FileLine>> FindLineBackwards(const ReadOnlyFile& file, Stop stop) {
  std::uint64_t end = file.identity().size;
  std::uint64_t lineEnd = end;  // where the line being walked over ends
  std::string block;
  std::string next;  // the first bytes after `block`
  std::string joined;
  while (true) {
    const std::uint64_t start = end > kTailBlock ? end - kTailBlock : 0;
    if (Status s = file.ReadAt(start, end - start, block); !s) return s;
    for (size_t searchEnd = block.size(); searchEnd > 0;) {
      const size_t breakAt = std::string_view(block.data(), searchEnd).rfind('\n');
      if (breakAt == std::string_view::npos) break;
      const LineView line = ViewLine(block, start, next, start + breakAt + 1, lineEnd, joined);
      if (stop(line)) return std::optional<FileLine>(line.Copy());
      lineEnd = start + breakAt;
      searchEnd = breakAt;
    }
    if (start == 0) {
      LineView first = ViewLine(block, 0, next, 0, lineEnd, joined);
      if (first.text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        first.text.remove_prefix(kByteOrderMark.size());
      }
      if (stop(first)) return std::optional<FileLine>(first.Copy());
      return std::optional<FileLine>();
    }
    next = block.substr(0, static_cast<size_t>(std::min<std::uint64_t>(kLineHead, block.size())));
    end = start;
  }
}

}  // namespace itemsmith
