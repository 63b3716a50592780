/*
 * Finds where new entries go in a server item file and how they must be written.
 * FindServerFileShape walks lines backwards from the end through WalkStep until it meets the last
 * top-level line, or the one before it when that line is "Footer:". Classify turns what the walk
 * gathered into a kind and an insertion offset, or the file is refused. The function then reads
 * the line endings, the byte order mark, the last byte and the trailer after the insertion point.
 * ServerPlacement turns the shape into a Placement. ServerShapeAfterInsert moves the shape past a
 * write, so another entry can follow without reading the file again.
 */
#include "validate/server_file_shape.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "entries/not_written.h"
#include "platform/code_page.h"
#include "platform/quoted_text.h"
#include "validate/backward_lines.h"
#include "validate/target_tail.h"

namespace itemsmith {
namespace {

constexpr std::string_view kFooterLine = "Footer:";
constexpr std::string_view kHeaderLine = "Header:";
constexpr std::string_view kIdKey = "- Id:";

// `key` alone on its line (a comment may follow).
bool IsKeyLine(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return false;
  const std::string_view rest = line.substr(key.size());
  const size_t next = rest.find_first_not_of(" \t");
  return next == std::string_view::npos || rest[next] == '#';
}

// Any line whose first non-blank character is not '#'. Blank and comment-only lines are not
// content.
bool IsContentLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && line[first] != '#';
}

// The blanks before "- Id:" when `line` opens an entry.
std::optional<std::uint64_t> EntryIndentation(std::string_view line) {
  // A "- Id:" at column 0 is not under Body, so it is rejected. "    - Id: 501" gives 4.
  const size_t first = line.find_first_not_of(' ');
  if (first == 0 || first == std::string_view::npos) return std::nullopt;
  if (line.substr(first, kIdKey.size()) != kIdKey) return std::nullopt;
  return first;
}

// What the backward walk gathers on its way to the last "Body:".
struct Walk {
  std::optional<FileLine> lastTop;    // the last top-level line
  std::optional<FileLine> beforeTop;  // the top-level line before a last "Footer:"
  std::optional<FileLine> commentedBody;
  std::optional<std::uint64_t> indentation;
  std::optional<std::uint64_t> afterContent;  // line start after the last content line
  std::uint64_t nextStart = 0;                // start of the line walked before this one
};

// Returns true to stop the walk. The indentation is taken from the last entry in the file. Once a
// final "Footer:" has been seen, the first content line met records the start of the line walked
// just before it. That offset is where entries go, so blank and comment lines before "Footer:"
// stay below the new entries.
bool WalkStep(Walk& walk, const LineView& line) {
  const std::string_view text = WithoutLineEnd(line.text);
  const bool pastFooter =
      walk.lastTop && IsKeyLine(WithoutLineEnd(walk.lastTop->text), kFooterLine);
  const bool done = [&] {
    if (!walk.commentedBody && !line.cut && IsCommentedBodyLine(text)) {
      walk.commentedBody = line.Copy();
    }
    if (!walk.indentation) walk.indentation = EntryIndentation(text);
    if (pastFooter && !walk.afterContent && IsContentLine(text)) walk.afterContent = walk.nextStart;
    if (!IsTopLevel(text)) return false;
    if (!walk.lastTop) {
      walk.lastTop = line.Copy();
      // Only a final "Footer:" needs the top-level line before it; any other last line ends the
      // walk.
      return !IsKeyLine(text, kFooterLine);  // only a footer needs what lies before it
    }
    walk.beforeTop = line.Copy();
    return true;
  }();
  walk.nextStart = line.offset;
  return done;
}

Utf8Text LineLabel(std::uint64_t line) {
  return Utf8Text("（第 " + std::to_string(line) + " 行）");
}

// The refusal of a file whose top-level line `last` is no place for entries.
Status Refusal(const ReadOnlyFile& file, NativePathView path, const FileLine& last,
               const std::optional<FileLine>& commentedBody) {
  auto number = LineNumberAt(file, last.offset);
  if (!number.ok()) return number.status;
  std::string detail = Utf8Text("最后一个顶层节点是“");
  // A cut line is quoted as read; a whole line is quoted without its line end.
  detail += QuoteFileText(last.cut ? std::string_view(last.text) : WithoutLineEnd(last.text));
  detail += Utf8Text("”");
  detail += LineLabel(number.value);
  detail += Utf8Text("，不是“Body:”，追加的条目会落在它下面");
  if (commentedBody) {
    auto commented = LineNumberAt(file, commentedBody->offset);
    if (!commented.ok()) return commented.status;
    detail += Utf8Text("；“Body:”被注释掉了");
    detail += LineLabel(commented.value);
    detail += Utf8Text("，请去掉它前面的“#”");
  } else {
    detail += Utf8Text("；请把条目追加到 Body: 部分的末尾");
  }
  return BadTarget(path, detail);
}

// Kind and insertion point from the walk; false when the layout takes no entries.
bool Classify(const Walk& walk, ServerFileShape& shape) {
  // No top-level line was found at all, so the defaults stand: insert at the end of the file.
  if (!walk.lastTop) return true;  // kNoHeader, at the end
  const std::string_view last = WithoutLineEnd(walk.lastTop->text);
  if (!walk.lastTop->cut && IsBodyLine(last)) {
    shape.kind = ServerFileKind::kBodyLast;
    return true;
  }
  if (!walk.lastTop->cut && IsKeyLine(last, kHeaderLine)) {
    shape.kind = ServerFileKind::kAddBody;
    return true;
  }
  // A cut line is never classified. Behind a final "Footer:" only a Body or a Header line takes
  // entries.
  if (walk.lastTop->cut || !IsKeyLine(last, kFooterLine) || !walk.beforeTop) return false;
  const std::string_view before = WithoutLineEnd(walk.beforeTop->text);
  if (walk.beforeTop->cut) return false;
  if (IsBodyLine(before)) {
    shape.kind = ServerFileKind::kBeforeFooter;
  } else if (IsKeyLine(before, kHeaderLine)) {
    shape.kind = ServerFileKind::kAddBody;
  } else {
    return false;
  }
  shape.beforeFooter = true;
  // Without a content line between that line and "Footer:", entries go at the "Footer:" line
  // itself.
  shape.insertOffset = walk.afterContent.value_or(walk.lastTop->offset);
  return true;
}

}  // namespace

Result<ServerFileShape> FindServerFileShape(const ReadOnlyFile& file, NativePathView path) {
  ServerFileShape shape;
  shape.size = file.identity().size;
  shape.insertOffset = shape.size;
  Walk walk;
  walk.nextStart = shape.size;
  auto found =
      FindLineBackwards(file, [&walk](const LineView& line) { return WalkStep(walk, line); });
  if (!found.ok()) return found.status;
  if (!Classify(walk, shape)) {
    // Behind a final "Footer:" the refusal names the line before it, since that line decides.
    const FileLine& last =
        walk.beforeTop && IsKeyLine(WithoutLineEnd(walk.lastTop->text), kFooterLine)
            ? *walk.beforeTop
            : *walk.lastTop;
    return Refusal(file, path, last, walk.commentedBody);
  }
  // When a Body line is to be added, the indentation of the entries found earlier is not taken
  // over.
  if (shape.kind != ServerFileKind::kAddBody && walk.indentation) {
    shape.indentation = *walk.indentation;
  }
  bool cr = false;
  bool lf = false;
  if (Status s = FindLineEnds(file, cr, lf); !s) return s;
  // Only a file with LF and no CR gets LF; mixed, CR-only and empty files get CR LF.
  shape.lineEnd = lf && !cr ? LineEnd::kLf : LineEnd::kCrLf;
  std::string edge;
  // Reads at most 3 bytes, so a shorter file never matches the byte order mark.
  if (Status s = file.ReadAt(0, std::min<std::uint64_t>(3, shape.size), edge); !s) return s;
  shape.bom = edge == kByteOrderMark;
  if (shape.size > 0) {
    if (Status s = file.ReadAt(shape.size - 1, 1, edge); !s) return s;
    shape.endsWithLineEnd = edge == "\n";
  }
  // `size - insertOffset` is the trailer's length. It is read whole, so that the trailer can be
  // written again after the entries.
  if (shape.size - shape.insertOffset > kMaxTrailerBytes) {
    return BadTarget(path, Utf8Text("“Footer:”部分超过 1 MiB，无法把条目插入它前面；"
                                    "请把条目追加到 Body: 部分的末尾"));
  }
  if (Status s = file.ReadAt(shape.insertOffset, shape.size - shape.insertOffset, shape.trailer);
      !s) {
    return s;
  }
  return shape;
}

Placement ServerPlacement(const ServerFileShape& shape, NativePathView path) {
  Placement place;
  place.lineEnd = shape.lineEnd;
  place.offset = shape.insertOffset;
  // Relative to the 2 blanks entries are made with: an indentation of 4 gives 2.
  place.indentDelta = static_cast<int>(shape.indentation) - 2;
  const std::string_view lineEnd = shape.lineEnd == LineEnd::kLf ? "\n" : "\r\n";
  if (shape.beforeFooter) {
    place.inside = true;
    place.trailer = shape.trailer;
    place.atLineStart = true;
  }
  if (shape.kind == ServerFileKind::kAddBody) {
    // Before a footer, the Body line needs its own line end because the trailer follows. At the
    // end of an empty file, or one ending with a line break, the Body line alone is enough.
    // Otherwise a line end comes first so that Body starts its own line.
    place.prefix = shape.beforeFooter ? std::string(kServerBodyLine) + std::string(lineEnd)
                   : shape.endsWithLineEnd || shape.size == 0
                       ? std::string(kServerBodyLine)
                       : std::string(lineEnd) + std::string(kServerBodyLine);
    place.notice = Utf8Text("提示：服务器文件 ") + Utf8Text(path) +
                   Utf8Text(" 有 Header: 但没有 Body:，已加入一行“Body:”，条目写在它下面");
  }
  return place;
}

ServerFileShape ServerShapeAfterInsert(const ServerFileShape& shape, std::uint64_t insertedBytes,
                                       std::uint64_t sizeAfter) {
  ServerFileShape after = shape;
  after.size = sizeAfter;
  if (shape.kind == ServerFileKind::kAddBody) {
    // After a Body line was added, the next insert finds Body in place and needs no prefix.
    after.kind = shape.beforeFooter ? ServerFileKind::kBeforeFooter : ServerFileKind::kBodyLast;
  }
  if (shape.beforeFooter) {
    // Before a footer the insertion point moves past the new bytes, and the trailer stays as it
    // was.
    after.insertOffset += insertedBytes;
  } else {
    after.insertOffset = sizeAfter;
    after.endsWithLineEnd = false;  // entries end without a line break
  }
  return after;
}

}  // namespace itemsmith
