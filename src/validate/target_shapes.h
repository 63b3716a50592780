#pragma once

// The target files' shapes, remembered between presses: the first look at a file reads
// it whole (a closed item table's closing brace, a server file's last "Body:"), later
// looks at the same file as the tool's own last write left it cost nothing more than
// reading its trailer back. Then the built entries are placed in those shapes.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "entries/append_entries.h"
#include "platform/status.h"
#include "validate/client_table_shape.h"
#include "validate/file_reading.h"
#include "validate/server_file_shape.h"

namespace itemsmith {

// A shape and the state of the file it was found in.
template <typename Shape>
struct KnownShape {
  FileIdentity identity;
  Shape shape;
};

// Safe to share between threads.
class TargetShapes {
 public:
  // The shape of the file at `path` now (read through the held descriptor during a
  // write, as every check is). A refusal or a reading failure is answered as is.
  Result<ClientTableShape> Client(NativePathView path);
  Result<ServerFileShape> Server(NativePathView path);

 private:
  std::mutex mutex_;
  std::map<std::string, KnownShape<ClientTableShape>, std::less<>> clients_;
  std::map<std::string, KnownShape<ServerFileShape>, std::less<>> servers_;
};

// Places `entries` in their files' shapes: sets clientPlace and serverPlace and turns
// both texts into the bytes that go in (the files' line ends, the server list's
// indentation, a comma or a "Body:" line). A file that cannot be opened is left to its
// append, which reports it; a refusal of a file's shape is answered.
Status PlaceBuiltEntries(TargetShapes& shapes, BuiltEntries& entries);

}  // namespace itemsmith
