/*
 * Keeps, per target path and behind one mutex, the last shape found in each client table and
 * server file, together with the file's identity when it was found. Look opens the file and, when
 * a shape is remembered, Followed tries to carry it past the tool's own recorded write by moving
 * the insert point and reading the trailer back; otherwise the find function reads the file anew.
 * PlaceBuiltEntries asks for both shapes and turns each built text into its placed bytes, letting
 * open errors that mean an absent target pass on to the append.
 */
#include "validate/target_shapes.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "entries/own_writes.h"

namespace itemsmith {
namespace {

// Whether `file` holds `bytes` from `offset` to its end.
bool EndsWith(const ReadOnlyFile& file, std::uint64_t offset, std::string_view bytes) {
  // Testing offset <= size first keeps the unsigned size - offset from wrapping, e.g. size 10 with
  // offset 12 fails here.
  const std::uint64_t size = file.identity().size;
  std::string read;
  return offset <= size && size - offset == bytes.size() &&
         file.ReadAt(offset, bytes.size(), read).ok() && read == bytes;
}

// The remembered shape moved by our own write since, when that write is all that
// changed the file; else nothing and the file is read again.
template <typename Shape, typename Move>
std::optional<Shape> Followed(const FileIdentity& was, const Shape& shape, const ReadOnlyFile& file,
                              Move move) {
  const FileIdentity& now = file.identity();
  if (now == was) return shape;
  // A different device or inode means another file now sits at the path, which no write of ours
  // can explain.
  if (now.device != was.device || now.inode != was.inode) return std::nullopt;
  const std::optional<OwnWrite> write =
      FindOwnWrite(now.device, now.inode, was.size, was.modifiedNs, now.size, now.modifiedNs);
  // A recorded write anywhere but the remembered insert offset could have moved the trailer, so
  // the file is read whole instead.
  if (!write || write->offset != shape.insertOffset) return std::nullopt;
  Shape after = move(shape, write->inserted, now.size);
  // The moved shape must still match the file's real tail bytes, or it is dropped and the file is
  // read again.
  if (!EndsWith(file, after.insertOffset, after.trailer)) return std::nullopt;
  return after;
}

// The shape of the file at `path`: remembered, followed, or found anew.
template <typename Shape, typename Find, typename Move>
Result<Shape> Look(std::map<std::string, KnownShape<Shape>, std::less<>>& known,
                   NativePathView path, Find find, Move move) {
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) {
    // Forgetting the shape on failure keeps a stale one from being followed once the file can be
    // opened again.
    known.erase(std::string(path));
    return s;
  }
  const auto it = known.find(path);
  if (it != known.end()) {
    if (std::optional<Shape> followed =
            Followed(it->second.identity, it->second.shape, file, move)) {
      it->second = {file.identity(), *followed};
      return std::move(*followed);
    }
  }
  Result<Shape> found = find(file, path);
  if (!found.ok()) {
    known.erase(std::string(path));
    return found;
  }
  known[std::string(path)] = {file.identity(), found.value};
  return found;
}

// The absent targets an append reports by itself.
bool IsAbsent(const Status& status) {
  if (status.code().category() != std::generic_category()) return false;
  const int code = status.code().value();
  return code == ENOENT || code == ENOTDIR || code == EISDIR || code == EINVAL ||
         code == ENAMETOOLONG;
}

}  // namespace

Result<ClientTableShape> TargetShapes::Client(NativePathView path) {
  std::lock_guard lock(mutex_);
  return Look(clients_, path, FindClientTableShape, ClientShapeAfterInsert);
}

Result<ServerFileShape> TargetShapes::Server(NativePathView path) {
  std::lock_guard lock(mutex_);
  return Look(servers_, path, FindServerFileShape, ServerShapeAfterInsert);
}

Status PlaceBuiltEntries(TargetShapes& shapes, BuiltEntries& entries) {
  if (!entries.clientPath.empty()) {
    Result<ClientTableShape> client = shapes.Client(entries.clientPath);
    if (!client.ok() && !IsAbsent(client.status)) return client.status;
    if (client.ok()) {
      entries.clientPlace = ClientPlacement(client.value);
      entries.clientEntry = PlacedText(entries.clientPlace, entries.clientEntry, true, true);
    }
  }
  if (!entries.serverPath.empty()) {
    Result<ServerFileShape> server = shapes.Server(entries.serverPath);
    if (!server.ok() && !IsAbsent(server.status)) return server.status;
    if (server.ok()) {
      entries.serverPlace = ServerPlacement(server.value, entries.serverPath);
      entries.serverEntry = PlacedText(entries.serverPlace, entries.serverEntry, true, true);
    }
  }
  return Status::Ok();
}

}  // namespace itemsmith
