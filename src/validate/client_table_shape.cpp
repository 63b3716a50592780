#include "validate/client_table_shape.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "entries/not_written.h"
#include "platform/code_page.h"
#include "platform/quoted_text.h"
#include "validate/target_tail.h"

namespace itemsmith {
namespace {

constexpr std::string_view kCompiledMark = "\x1bLua";
constexpr std::uint64_t kTokenHead = 256;

// The file's bytes by offset, read forward a block at a time; a look-ahead that steps
// back into an earlier block reads it again.
class ForwardBytes {
 public:
  explicit ForwardBytes(const ReadOnlyFile& file) : file_(file), end_(file.identity().size) {}

  int At(std::uint64_t at) {
    if (at >= start_ && at - start_ < bytes_.size()) {
      return static_cast<unsigned char>(bytes_[at - start_]);
    }
    if (at >= end_ || !status_.ok()) return -1;
    start_ = at;
    status_ = file_.ReadAt(at, std::min(kTailBlock, end_ - at), bytes_);
    if (!status_.ok()) {
      bytes_.clear();
      return -1;
    }
    return static_cast<unsigned char>(bytes_[0]);
  }
  std::uint64_t end() const { return end_; }
  const Status& status() const { return status_; }

 private:
  const ReadOnlyFile& file_;
  std::uint64_t end_;
  std::uint64_t start_ = 0;
  std::string bytes_;
  Status status_;
};

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsNameByte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

std::optional<std::uint64_t> LongBracketLevel(ForwardBytes& in, std::uint64_t i) {
  if (in.At(i) != '[') return std::nullopt;
  std::uint64_t j = i + 1;
  while (in.At(j) == '=') ++j;
  if (in.At(j) != '[') return std::nullopt;
  return j - i - 1;
}

std::uint64_t SkipLongBracket(ForwardBytes& in, std::uint64_t i, std::uint64_t level) {
  for (std::uint64_t j = i + level + 2;;) {
    const int c = in.At(j);
    if (c < 0) return in.end();
    if (c != ']') {
      ++j;
      continue;
    }
    std::uint64_t k = j + 1;
    while (in.At(k) == '=') ++k;
    if (k - j - 1 == level && in.At(k) == ']') return k + 1;
    j = k;
  }
}

std::uint64_t SkipComment(ForwardBytes& in, std::uint64_t i) {
  if (const auto level = LongBracketLevel(in, i)) return SkipLongBracket(in, i, *level);
  int c = in.At(i);
  while (c >= 0 && c != '\n') c = in.At(++i);
  return c < 0 ? in.end() : i + 1;
}

std::uint64_t TokenEnd(ForwardBytes& in, std::uint64_t i, int c) {
  if (c == '"' || c == '\'') {
    std::uint64_t j = i + 1;
    for (int d = in.At(j); d >= 0 && d != c && d != '\n'; d = in.At(j)) j += d == '\\' ? 2 : 1;
    return std::min(j + 1, in.end());
  }
  if (const auto level = LongBracketLevel(in, i)) return SkipLongBracket(in, i, *level);
  if (!IsNameByte(c)) return i + 1;
  std::uint64_t j = i + 1;
  while (IsNameByte(in.At(j))) ++j;
  return j;
}

struct Span {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// What one pass over the tokens finds: the item table (a `name = {` outside any
// function or block and any other table: the first whose content starts with a keyed
// record "[", else the first) and where it closes, whether a table was still open at
// the end (a fragment), and the last two tokens of the file (for a fragment's end).
struct Scan {
  std::optional<Span> name;
  std::optional<Span> closing;  // the table's closing brace
  Span beforeClosing;           // the token before it
  bool keyed = false;           // its content starts with "["
  bool openAtEnd = false;
  std::optional<Span> last;
  std::optional<Span> beforeLast;
};

bool IsWord(ForwardBytes& in, const Span& span, std::string_view word) {
  if (span.length != word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (in.At(span.offset + k) != static_cast<unsigned char>(word[k])) return false;
  }
  return true;
}

// The change of block depth a name token makes: Lua's blocks open with "function",
// "do", "if" and "repeat" ("while" and "for" open theirs with "do") and close with
// "end" and "until".
int BlockStep(ForwardBytes& in, const Span& token) {
  for (const std::string_view word : {"function", "do", "if", "repeat"}) {
    if (IsWord(in, token, word)) return 1;
  }
  return IsWord(in, token, "end") || IsWord(in, token, "until") ? -1 : 0;
}

// The top-level table being read, if any: where its name stands and whether its first
// token is "[" (unknown until it is read).
struct OpenTable {
  bool open = false;
  Span name;
  enum class First { kUnread, kKey, kOther } first = First::kUnread;
};

// Takes a table that just closed at `token` as the item table when it is a better one.
void Closed(Scan& scan, const OpenTable& table, const Span& token) {
  const bool keyed = table.first == OpenTable::First::kKey;
  if (scan.closing && (scan.keyed || !keyed)) return;
  scan.name = table.name;
  scan.closing = token;
  scan.beforeClosing = *scan.last;
  scan.keyed = keyed;
}

// Steps the depths over one token; `open` is the top-level table being read.
void Track(ForwardBytes& in, Scan& scan, const Span& token, int c, std::int64_t& depth,
           std::int64_t& blocks, OpenTable& open) {
  if (open.open && open.first == OpenTable::First::kUnread && depth == 1) {
    open.first = c == '[' ? OpenTable::First::kKey : OpenTable::First::kOther;
  }
  if (c == '{') {
    if (depth == 0 && blocks == 0 && scan.last && scan.beforeLast && scan.last->length == 1 &&
        in.At(scan.last->offset) == '=' && IsNameByte(in.At(scan.beforeLast->offset))) {
      open = OpenTable{true, *scan.beforeLast, OpenTable::First::kUnread};
    }
    ++depth;
  } else if (c == '}') {
    --depth;
    if (open.open && depth == 0) {
      Closed(scan, open, token);
      open = OpenTable{};
    }
  } else if (depth == 0 && IsNameByte(c)) {
    blocks += BlockStep(in, token);
  }
}

Scan ScanTokens(ForwardBytes& in, std::uint64_t i) {
  Scan scan;
  std::int64_t depth = 0;   // of braces
  std::int64_t blocks = 0;  // of functions and blocks, outside braces
  OpenTable open;
  while (!scan.keyed) {
    const int c = in.At(i);
    if (c < 0) break;
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == '-' && in.At(i + 1) == '-') {
      i = SkipComment(in, i + 2);
      continue;
    }
    const std::uint64_t end = TokenEnd(in, i, c);
    const Span token{i, end - i};
    Track(in, scan, token, c, depth, blocks, open);
    scan.beforeLast = scan.last;
    scan.last = token;
    i = end;
  }
  scan.openAtEnd = open.open;
  return scan;
}

Result<std::string> Head(const ReadOnlyFile& file, const Span& span) {
  std::string head;
  if (Status s = file.ReadAt(span.offset, std::min(kTokenHead, span.length), head); !s) return s;
  return head;
}

// A fragment ends with a record's "}," or an opening "{"; anything else is refused.
Status CheckFragmentEnd(const ReadOnlyFile& file, NativePathView path, const Scan& scan) {
  if (!scan.last) return Status::Ok();
  const Result<std::string> last = Head(file, *scan.last);
  if (!last.ok()) return last.status;
  if (last.value == "{") return Status::Ok();
  if (last.value == "," && scan.beforeLast) {
    const Result<std::string> before = Head(file, *scan.beforeLast);
    if (!before.ok()) return before.status;
    if (before.value == "}") return Status::Ok();
  }
  const Result<std::uint64_t> number = LineNumberAt(file, scan.last->offset);
  if (!number.ok()) return number.status;
  std::string detail = Utf8Text("文件最后是“");
  detail += QuoteFileText(last.value);
  detail += Utf8Text("”（第 " + std::to_string(number.value) + " 行）");
  detail += Utf8Text(
      "，记录只能接在一条以“},”结束的记录或一个“{”之后；"
      "请把记录追加到物品表里面");
  return BadTarget(path, detail);
}

}  // namespace

Result<ClientTableShape> FindClientTableShape(const ReadOnlyFile& file, NativePathView path) {
  ClientTableShape shape;
  shape.size = file.identity().size;
  std::string start;
  if (Status s = file.ReadAt(0, std::min<std::uint64_t>(4, shape.size), start); !s) return s;
  if (start == kCompiledMark) {
    return BadTarget(path, Utf8Text("这是编译过的 Lua 文件，不能往里写入记录；请改用它的 .lua "
                                    "源文件，或先把它反编译成文本再写入"));
  }
  shape.bom = start.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  bool cr = false;
  bool lf = false;
  if (Status s = FindLineEnds(file, cr, lf); !s) return s;
  shape.lineEnd = lf && !cr ? LineEnd::kLf : LineEnd::kCrLf;

  ForwardBytes in(file);
  const Scan scan = ScanTokens(in, shape.bom ? kByteOrderMark.size() : 0);
  if (!in.status().ok()) return in.status();
  shape.insertOffset = shape.size;
  if (!scan.last) return shape;  // nothing but blanks and comments
  if (!scan.closing || scan.openAtEnd) {
    shape.kind = ClientTableKind::kFragment;
    if (Status s = CheckFragmentEnd(file, path, scan); !s) return s;
    return shape;
  }
  shape.kind = ClientTableKind::kClosedTable;
  const Result<std::string> name = Head(file, *scan.name);
  if (!name.ok()) return name.status;
  shape.tableName = name.value;
  shape.closingBrace = scan.closing->offset;
  shape.insertOffset = scan.beforeClosing.offset + scan.beforeClosing.length;
  const int before = in.At(scan.beforeClosing.offset);
  shape.needsComma = before != ',' && before != ';' && before != '{';
  if (shape.size - shape.insertOffset > kMaxTrailerBytes) {
    // Piece by piece: a chain of "+" trips a false -Wrestrict in GCC 12.
    std::string detail = Utf8Text("物品表“");
    detail += QuoteFileText(shape.tableName);
    detail += Utf8Text("”后面还有 " + std::to_string(shape.size - shape.insertOffset) +
                       " 字节，超过 1 MiB，无法把记录插入表内；请把表后面的内容移到另一个文件");
    return BadTarget(path, detail);
  }
  if (Status s = file.ReadAt(shape.insertOffset, shape.size - shape.insertOffset, shape.trailer);
      !s) {
    return s;
  }
  return shape;
}

Placement ClientPlacement(const ClientTableShape& shape) {
  Placement place;
  place.lineEnd = shape.lineEnd;
  place.offset = shape.insertOffset;
  if (shape.kind != ClientTableKind::kClosedTable) return place;
  place.inside = true;
  place.trailer = shape.trailer;
  if (shape.needsComma) place.prefix.push_back(',');
  return place;
}

ClientTableShape ClientShapeAfterInsert(const ClientTableShape& shape, std::uint64_t insertedBytes,
                                        std::uint64_t sizeAfter) {
  ClientTableShape after = shape;
  after.size = sizeAfter;
  if (shape.kind == ClientTableKind::kClosedTable) {
    // The last inserted record ends with ",", right before the old trailer.
    after.insertOffset += insertedBytes;
    after.closingBrace += insertedBytes;
    after.needsComma = false;
  } else {
    after.insertOffset = sizeAfter;
    // An empty file with records is a fragment ending with "},".
    after.kind = ClientTableKind::kFragment;
  }
  return after;
}

}  // namespace itemsmith
