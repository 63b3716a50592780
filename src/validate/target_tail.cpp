#include "validate/target_tail.h"

#include <algorithm>
#include <optional>

#include "entries/item_format.h"
#include "entries/not_written.h"
#include "platform/code_page.h"
#include "validate/file_reading.h"

namespace itemsmith {
namespace {

constexpr std::uint64_t kChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line of the file: its bytes without the line break, and where it starts.
struct FileLine {
  std::string text;
  std::uint64_t offset = 0;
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
  for (std::uint64_t at = 0; at < offset; at += kChunk) {
    const std::uint64_t length = std::min(kChunk, offset - at);
    if (Status s = file.ReadAt(at, length, buffer); !s) return s;
    line += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.end(), '\n'));
  }
  return line;
}

// Walks the file's lines from the last one backwards, reading a chunk at a time,
// until `stop` returns true for a line. Returns that line, or nothing.
template <typename Stop>
Result<std::optional<FileLine>> FindLineBackwards(const ReadOnlyFile& file, Stop stop) {
  std::uint64_t end = file.identity().size;
  std::string carry;  // the start of the earliest line seen so far, not yet complete
  std::string chunk;
  while (true) {
    const std::uint64_t start = end > kChunk ? end - kChunk : 0;
    if (Status s = file.ReadAt(start, end - start, chunk); !s) return s;
    std::string text = chunk + carry;
    // Lines that are complete within `text`: every one that starts after a LF, and
    // the first one when `text` starts the file.
    size_t lineEnd = text.size();
    while (true) {
      const size_t breakAt = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
      if (breakAt == std::string::npos) break;
      // Looked at in place: a copy per line would cost more than the scan.
      const std::string_view line =
          std::string_view(text).substr(breakAt + 1, lineEnd - breakAt - 1);
      const std::uint64_t offset = start + breakAt + 1;
      if (stop(line, offset)) return std::optional<FileLine>(FileLine{std::string(line), offset});
      lineEnd = breakAt;
    }
    carry = text.substr(0, lineEnd);
    if (start == 0) {
      FileLine first{carry, 0};
      if (first.text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        first.text.erase(0, kByteOrderMark.size());
      }
      if (stop(std::string_view(first.text), first.offset)) {
        return std::optional<FileLine>(std::move(first));
      }
      return std::optional<FileLine>();
    }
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

// Lua, read as the client reads it: the offset and length of the last token that is
// neither blank nor comment, and of the one before it. Strings count as one token.
struct LuaTail {
  std::optional<std::pair<size_t, size_t>> last;
  std::optional<std::pair<size_t, size_t>> beforeLast;
};

// The level of a long bracket "[==[" at `i` (its count of "="), or -1.
int LongBracketLevel(std::string_view text, size_t i) {
  if (i >= text.size() || text[i] != '[') return -1;
  size_t j = i + 1;
  while (j < text.size() && text[j] == '=') ++j;
  return j < text.size() && text[j] == '[' ? static_cast<int>(j - i - 1) : -1;
}

// Position after the long bracket's closing "]==]", or the end of the text.
size_t SkipLongBracket(std::string_view text, size_t i, int level) {
  std::string close(static_cast<size_t>(level) + 2, '=');
  close.front() = ']';
  close.back() = ']';
  const size_t at = text.find(close, i + static_cast<size_t>(level) + 2);
  return at == std::string_view::npos ? text.size() : at + close.size();
}

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

LuaTail ScanLuaTail(std::string_view text) {
  LuaTail tail;
  const auto token = [&](size_t start, size_t end) {
    tail.beforeLast = tail.last;
    tail.last = std::make_pair(start, end - start);
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      const int level = LongBracketLevel(text, i + 2);
      if (level >= 0) {
        i = SkipLongBracket(text, i + 2, level);
      } else {
        const size_t lineEnd = text.find('\n', i);
        i = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
      }
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      token(i, j);
      i = j;
    } else if (const int level = LongBracketLevel(text, i); level >= 0) {
      const size_t j = SkipLongBracket(text, i, level);
      token(i, j);
      i = j;
    } else if (IsNameByte(c)) {
      size_t j = i;
      while (j < text.size() && IsNameByte(text[j])) ++j;
      token(i, j);
      i = j;
    } else {
      token(i, i + 1);
      ++i;
    }
  }
  return tail;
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
  auto found = FindLineBackwards(file, [&](std::string_view line, std::uint64_t offset) {
    const std::string_view text = WithoutLineEnd(line);
    if (!commentedBody && IsCommentedBodyLine(text))
      commentedBody = FileLine{std::string(line), offset};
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
  if (IsBodyLine(text)) return CodePageText();

  auto number = LineNumberAt(file, last.offset);
  if (!number.ok()) return number.status;
  std::string detail = Utf8ToCodePage("最后一个顶层节点是“");
  detail += text;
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
  const std::uint64_t size = file.identity().size;
  const std::uint64_t start = size > kChunk ? size - kChunk : 0;
  std::string text;
  if (Status s = file.ReadAt(start, size - start, text); !s) return s;
  // Begin at a line start, so that a chunk cut inside a line is not read as code.
  size_t from = 0;
  if (start > 0) {
    const size_t lineBreak = text.find('\n');
    from = lineBreak == std::string::npos ? text.size() : lineBreak + 1;
  } else if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    from = kByteOrderMark.size();
  }
  const std::string_view code = std::string_view(text).substr(from);
  const LuaTail tail = ScanLuaTail(code);
  if (!tail.last) return Status::Ok();
  const std::string_view last = code.substr(tail.last->first, tail.last->second);
  if (last == "{") return Status::Ok();
  if (last == "," && tail.beforeLast &&
      code.substr(tail.beforeLast->first, tail.beforeLast->second) == "}") {
    return Status::Ok();
  }
  auto number = LineNumberAt(file, start + from + tail.last->first);
  if (!number.ok()) return number.status;
  std::string detail = Utf8ToCodePage("文件最后是“");
  detail += last.substr(0, 40);
  detail += Utf8ToCodePage("”");
  detail += LineLabel(number.value);
  detail += Utf8ToCodePage(
      "，记录只能接在一条以“},”结束的记录或一个“{”之后；"
      "请把记录追加到物品表里面");
  return BadTarget(path, detail);
}

}  // namespace itemsmith
