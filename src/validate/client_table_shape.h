#pragma once

// The shape of a client item table file as Lua reads it: empty, a fragment of records
// (its table still open, or no table at all), or a closed table `name = { ... }`
// followed by anything (a loader function, a check loop, comments). New records go
// before a closed table's closing brace; the bytes after that point stay as they are.

#include <cstdint>
#include <string>

#include "entries/placement.h"
#include "platform/status.h"
#include "validate/file_reading.h"

namespace itemsmith {

enum class ClientTableKind { kEmpty, kFragment, kClosedTable };

struct ClientTableShape {
  ClientTableKind kind = ClientTableKind::kEmpty;
  std::string tableName;  // a closed table's variable name
  // Where new records go: after the last token before a closed table's closing brace,
  // else the end of the file.
  std::uint64_t insertOffset = 0;
  std::uint64_t closingBrace = 0;    // a closed table's closing brace
  bool needsComma = false;           // the last record before it has no "," or ";"
  std::string trailer;               // the file's bytes from `insertOffset` to its end
  LineEnd lineEnd = LineEnd::kCrLf;  // LF when the file has line ends, all of them LF
  bool bom = false;                  // the file starts with a UTF-8 byte order mark
  std::uint64_t size = 0;            // the file's size when it was read
};

// Reads `file` whole once, as Lua's lexer does (strings, long strings and long comments
// of any level, line comments). Refuses with kBadTargetFile a compiled table, a fragment
// that does not end with a record's "}," or a "{", a closed table whose trailer exceeds
// kMaxTrailerBytes; the message names the file, quotes what it ends with and says what
// to do. Reading failures answer ReadOnlyFile's status.
Result<ClientTableShape> FindClientTableShape(const ReadOnlyFile& file, NativePathView path);

// Where records go in a file of `shape`: a closed table's records go in with a comma
// first when the last lacks one; the file's line ends are kept.
Placement ClientPlacement(const ClientTableShape& shape);

// The shape after `insertedBytes` were placed by ClientPlacement(shape) into a file that
// then has the identity `after`, without reading it again.
ClientTableShape ClientShapeAfterInsert(const ClientTableShape& shape, std::uint64_t insertedBytes,
                                        std::uint64_t sizeAfter);

}  // namespace itemsmith
