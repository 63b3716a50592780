#pragma once

// The shape of a server item file as its top-level keys lay it out: where new entries go
// (after the last Body entry, before a "Footer:"; at the end; after a "Header:" that has
// no "Body:" yet, with a "Body:" line), at which indentation, with which line ends.

#include <cstdint>
#include <string>

#include "entries/placement.h"
#include "platform/status.h"
#include "validate/file_reading.h"

namespace itemsmith {

enum class ServerFileKind {
  kNoHeader,      // no top-level key at all: appended, and the user is told once
  kBodyLast,      // "Body:" is the last top-level key: appended at the end
  kBeforeFooter,  // "Body:" then "Footer:": inserted after the body's last line
  kAddBody,       // "Header:" and no "Body:": a "Body:" line goes in with the entries
};

struct ServerFileShape {
  ServerFileKind kind = ServerFileKind::kNoHeader;
  // Where the entries go: the end of the file, or (before a footer) the start of the
  // line after the last line that is neither blank nor a comment.
  std::uint64_t insertOffset = 0;
  bool beforeFooter = false;         // a "Footer:" follows the insertion point
  std::uint64_t indentation = 2;     // blanks before "- Id:" in the file's Body entries
  std::string trailer;               // the bytes from `insertOffset` to the end
  LineEnd lineEnd = LineEnd::kCrLf;  // LF when the file has line ends, all of them LF
  bool bom = false;
  bool endsWithLineEnd = false;
  std::uint64_t size = 0;
};

// Reads `file` backwards from its end to its last "Body:" (the whole file the first
// time: the entries lie between). Refuses with kBadTargetFile any other layout (a last
// top-level key other than "Body:", "Footer:" or "Header:"; a "Footer:" after anything
// but "Body:" or "Header:"; a trailer over kMaxTrailerBytes), naming the line and what
// to do, as the tail check always did.
Result<ServerFileShape> FindServerFileShape(const ReadOnlyFile& file, NativePathView path);

// How entries go into a file of `shape` (see ServerFileShape); a "Body:" line added is
// said in the placement's notice, which names `path`.
Placement ServerPlacement(const ServerFileShape& shape, NativePathView path);

// The shape after `insertedBytes` went in by ServerPlacement(shape), the file then
// `sizeAfter` bytes long.
ServerFileShape ServerShapeAfterInsert(const ServerFileShape& shape, std::uint64_t insertedBytes,
                                       std::uint64_t sizeAfter);

}  // namespace itemsmith
