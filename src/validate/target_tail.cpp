#include "validate/target_tail.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "entries/item_format.h"
#include "entries/not_written.h"
#include "platform/code_page.h"
#include "platform/quoted_text.h"
#include "validate/file_reading.h"
#include "validate/lua_tail.h"

namespace itemsmith {
namespace {

// What the checks look at of a line: the start decides whether it is top-level and
// whether it is "Body:", and a message quotes no more.
constexpr std::uint64_t kLineHead = 4096;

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

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A top-level line starts at column 0 and is neither blank nor a comment.
bool IsTopLevel(std::string_view line) {
  if (line.empty() || IsBlankLine(line)) return false;
  const char first = line.front();
  return first != ' ' && first != '\t' && first != '#';
}

// "Body:" with nothing after it but blanks or a comment.
bool IsBodyLine(std::string_view line) {
  if (!line.starts_with(kServerBodyLine)) return false;
  const std::string_view rest = line.substr(kServerBodyLine.size());
  const size_t next = rest.find_first_not_of(" \t");
  return next == std::string_view::npos || rest[next] == '#';
}

// "#Body:" or "# Body:": a body line that was commented out.
bool IsCommentedBodyLine(std::string_view line) {
  if (line.empty() || line.front() != '#') return false;
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '#')) line.remove_prefix(1);
  return IsBodyLine(line);
}

// 1 + the number of LF bytes before `offset`; read forward in chunks, only when a
// refusal needs the number.
Result<std::uint64_t> LineNumberAt(const ReadOnlyFile& file, std::uint64_t offset) {
  std::uint64_t line = 1;
  std::string buffer;
  for (std::uint64_t at = 0; at < offset; at += kTailBlock) {
    const std::uint64_t length = std::min(kTailBlock, offset - at);
    if (Status s = file.ReadAt(at, length, buffer); !s) return s;
    line += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.end(), '\n'));
  }
  return line;
}

// The line from `lineStart` to `lineEnd` as far as kLineHead bytes, when it starts in
// `block` (read from `blockStart`); `next` holds the bytes that follow the block.
LineView ViewLine(std::string_view block, std::uint64_t blockStart, std::string_view next,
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
      const void* hit = ::memrchr(block.data(), '\n', searchEnd);
      if (hit == nullptr) break;
      const auto breakAt = static_cast<size_t>(static_cast<const char*>(hit) - block.data());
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

Status BadTarget(std::string_view path, std::string_view detail) {
  std::string message = Utf8ToCodePage("目标文件 ");
  message += path;
  message += Utf8ToCodePage(" 的结尾不能追加条目：");
  message += detail;
  message += Utf8ToCodePage("。");
  message += NotWrittenText(NotWritten::kBothFiles);
  return Status::Fail(ToolError::kBadTargetFile, std::move(message));
}

CodePageText LineLabel(std::uint64_t line) {
  return Utf8ToCodePage("（第 " + std::to_string(line) + " 行）");
}

}  // namespace

bool HeaderNoticeMemory::FirstTime(std::string_view path) {
  std::lock_guard lock(mutex_);
  return shown_.emplace(path).second;
}

Result<CodePageText> CheckServerFileTail(std::string_view path, HeaderNoticeMemory& notices) {
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) return s;

  std::optional<FileLine> commentedBody;  // a "#Body:" after the last top-level line
  auto found = FindLineBackwards(file, [&](const LineView& line) {
    const std::string_view text = WithoutLineEnd(line.text);
    if (!commentedBody && !line.cut && IsCommentedBodyLine(text)) commentedBody = line.Copy();
    return IsTopLevel(text);
  });
  if (!found.ok()) return found.status;

  if (!found.value) {
    if (!notices.FirstTime(path)) return CodePageText();
    std::string notice = Utf8ToCodePage("提示：服务器文件 ");
    notice += path;
    notice += Utf8ToCodePage(
        " 没有 Header: 和 Body:，服务器不会载入其中的物品。"
        "请在条目上方加入这几行：\r\n"
        "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:");
    return notice;
  }
  const FileLine& last = *found.value;
  const std::string_view text = WithoutLineEnd(last.text);
  // A line longer than what was read is more than "Body:" and a comment can be.
  if (!last.cut && IsBodyLine(text)) return CodePageText();

  auto number = LineNumberAt(file, last.offset);
  if (!number.ok()) return number.status;
  std::string detail = Utf8ToCodePage("最后一个顶层节点是“");
  detail += QuoteFileText(last.cut ? last.text : text);
  detail += Utf8ToCodePage("”");
  detail += LineLabel(number.value);
  detail += Utf8ToCodePage("，不是“Body:”，追加的条目会落在它下面");
  if (commentedBody) {
    auto commented = LineNumberAt(file, commentedBody->offset);
    if (!commented.ok()) return commented.status;
    detail += Utf8ToCodePage("；“Body:”被注释掉了");
    detail += LineLabel(commented.value);
    detail += Utf8ToCodePage("，请去掉它前面的“#”");
  } else {
    detail += Utf8ToCodePage("；请把条目追加到 Body: 部分的末尾");
  }
  return BadTarget(path, detail);
}

Status CheckClientFileTail(std::string_view path) {
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) return s;
  const Result<LuaTail> tail = FindLuaTail(file);
  if (!tail.ok()) return tail.status;
  if (!tail.value.last) return Status::Ok();
  const LuaToken& last = *tail.value.last;
  if (last.head == "{") return Status::Ok();
  if (last.head == "," && tail.value.beforeLast && tail.value.beforeLast->head == "}") {
    return Status::Ok();
  }
  auto number = LineNumberAt(file, last.offset);
  if (!number.ok()) return number.status;
  std::string detail = Utf8ToCodePage("文件最后是“");
  // The head holds more than a quote shows, so a longer token is marked as cut.
  detail += QuoteFileText(last.head);
  detail += Utf8ToCodePage("”");
  detail += LineLabel(number.value);
  detail += Utf8ToCodePage(
      "，记录只能接在一条以“},”结束的记录或一个“{”之后；"
      "请把记录追加到物品表里面");
  return BadTarget(path, detail);
}

}  // namespace itemsmith
