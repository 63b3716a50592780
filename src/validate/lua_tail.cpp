#include "validate/lua_tail.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace itemsmith {
namespace {

constexpr std::uint64_t kTokenHead = 256;

// The file's bytes by offset, read forward a block at a time. A token's look-ahead
// ("[==[") may step back into an earlier block, which is then read again; every
// other step moves forward, so the whole file is read about once.
class ForwardBytes {
 public:
  explicit ForwardBytes(const ReadOnlyFile& file) : file_(file), end_(file.identity().size) {}

  // The byte at `at`, or -1 at the end and after a failed read (see status()).
  int At(std::uint64_t at) {
    if (at >= start_ && at - start_ < bytes_.size()) {
      return static_cast<unsigned char>(bytes_[at - start_]);
    }
    return Load(at);
  }
  std::uint64_t end() const { return end_; }
  const Status& status() const { return status_; }

 private:
  int Load(std::uint64_t at) {
    if (at >= end_ || !status_.ok()) return -1;
    start_ = at;
    status_ = file_.ReadAt(at, std::min(kTailBlock, end_ - at), bytes_);
    if (!status_.ok()) {
      bytes_.clear();
      return -1;
    }
    return static_cast<unsigned char>(bytes_[0]);
  }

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

// The level of a long bracket "[==[" at `i` (its count of "="), or nothing.
std::optional<std::uint64_t> LongBracketLevel(ForwardBytes& in, std::uint64_t i) {
  if (in.At(i) != '[') return std::nullopt;
  std::uint64_t j = i + 1;
  while (in.At(j) == '=') ++j;
  if (in.At(j) != '[') return std::nullopt;
  return j - i - 1;
}

// Position after the long bracket's closing "]==]", or the end of the file.
std::uint64_t SkipLongBracket(ForwardBytes& in, std::uint64_t i, std::uint64_t level) {
  std::uint64_t j = i + level + 2;
  while (true) {
    const int c = in.At(j);
    if (c < 0) return in.end();
    if (c != ']') {
      ++j;
      continue;
    }
    std::uint64_t k = j + 1;
    while (in.At(k) == '=') ++k;
    if (k - j - 1 == level && in.At(k) == ']') return k + 1;
    j = k;  // that "]" or what follows the "=" may start the closing bracket
  }
}

// Position after a comment whose "--" ends right before `i`.
std::uint64_t SkipComment(ForwardBytes& in, std::uint64_t i) {
  if (const auto level = LongBracketLevel(in, i)) return SkipLongBracket(in, i, *level);
  int c = in.At(i);
  while (c >= 0 && c != '\n') c = in.At(++i);
  return c < 0 ? in.end() : i + 1;
}

// Position after the token that starts at `i` with `c`.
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

struct TailSpans {
  std::optional<Span> last;
  std::optional<Span> beforeLast;
};

TailSpans ScanFrom(ForwardBytes& in, std::uint64_t i) {
  TailSpans tail;
  while (true) {
    const int c = in.At(i);
    if (c < 0) return tail;
    if (IsBlank(c)) {
      ++i;
    } else if (c == '-' && in.At(i + 1) == '-') {
      i = SkipComment(in, i + 2);
    } else {
      const std::uint64_t end = TokenEnd(in, i, c);
      tail.beforeLast = tail.last;
      tail.last = Span{i, end - i};
      i = end;
    }
  }
}

// The first line start at or after `start`: after the first LF from there (the end of
// the file when there is none), or the file's start after a byte order mark.
Result<std::uint64_t> LineStartFrom(const ReadOnlyFile& file, std::uint64_t start) {
  const std::uint64_t size = file.identity().size;
  std::string bytes;
  if (start == 0) {
    const std::uint64_t length = std::min<std::uint64_t>(kByteOrderMark.size(), size);
    if (Status s = file.ReadAt(0, length, bytes); !s) return s;
    return std::uint64_t{bytes == kByteOrderMark ? kByteOrderMark.size() : 0};
  }
  for (std::uint64_t at = start; at < size; at += kTailBlock) {
    if (Status s = file.ReadAt(at, std::min(kTailBlock, size - at), bytes); !s) return s;
    if (const void* hit = std::memchr(bytes.data(), '\n', bytes.size())) {
      return at + static_cast<std::uint64_t>(static_cast<const char*>(hit) - bytes.data()) + 1;
    }
  }
  return size;
}

Result<std::optional<LuaToken>> WithHead(const ReadOnlyFile& file, std::optional<Span> span) {
  if (!span) return std::optional<LuaToken>();
  LuaToken token{span->offset, span->length, {}};
  if (Status s = file.ReadAt(span->offset, std::min(kTokenHead, span->length), token.head); !s) {
    return s;
  }
  return std::optional<LuaToken>(std::move(token));
}

}  // namespace

Result<LuaTail> FindLuaTail(const ReadOnlyFile& file) {
  const std::uint64_t size = file.identity().size;
  ForwardBytes in(file);
  TailSpans spans;
  for (std::uint64_t distance = kTailBlock;; distance *= 2) {
    const std::uint64_t start = size > distance ? size - distance : 0;
    const Result<std::uint64_t> from = LineStartFrom(file, start);
    if (!from.ok()) return from.status;
    spans = ScanFrom(in, from.value);
    if (!in.status().ok()) return in.status();
    if (spans.last || start == 0) break;
  }
  LuaTail tail;
  Result<std::optional<LuaToken>> last = WithHead(file, spans.last);
  if (!last.ok()) return last.status;
  Result<std::optional<LuaToken>> beforeLast = WithHead(file, spans.beforeLast);
  if (!beforeLast.ok()) return beforeLast.status;
  tail.last = std::move(last.value);
  tail.beforeLast = std::move(beforeLast.value);
  return tail;
}

}  // namespace itemsmith
