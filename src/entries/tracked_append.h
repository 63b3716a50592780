#pragma once

// Appending to an existing file in chunks as one whole-or-nothing write, with a record
// of what was written, so that the write can be taken back later while it is still the
// file's tail.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "fileutil/target_locks.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// An append of at most this many bytes keeps its bytes, so taking it back compares the
// file's tail with exactly them; a larger one (a batch may write hundreds of megabytes)
// keeps only their hash, and the tail is compared by that.
inline constexpr std::uint64_t kKeptAppendBytes = 1024 * 1024;

// Where one append went and what it wrote.
struct AppendRecord {
  NativePath path;           // as given to the write
  std::uint64_t device = 0;  // the file's identity, so a replaced file is never cut
  std::uint64_t inode = 0;
  std::uint64_t start = 0;  // size before the append
  std::uint64_t end = 0;    // size right after it
  std::uint64_t hash = 0;   // ContentHash of the bytes [start, end)
  bool bytesKept = false;   // `bytes` holds [start, end) (end - start <= kKeptAppendBytes)
  std::string bytes;
  // An insertion (InsertChunks): the written bytes lie at [insertAt, insertAt + end -
  // start), `hash` and `bytes` are theirs, and `trailer` follows them to the file's end.
  bool inside = false;
  std::uint64_t insertAt = 0;
  std::string trailer{};
};

// 64-bit FNV-1a, continued from `hash` over `bytes`.
inline constexpr std::uint64_t kContentHashStart = 14695981039346656037ull;
std::uint64_t ContentHash(std::string_view bytes, std::uint64_t hash = kContentHashStart);

// Fills `chunk` (handed over empty) with the next bytes to append; false when there is
// nothing more (then `chunk` is ignored). A source that cannot go on sets `failure`
// and returns false.
using ChunkSource = std::function<bool(std::string& chunk, Status& failure)>;

// Appends every chunk of `source` to the locked regular file `target` through its
// descriptor, once its path is found to name it still (else refused, nothing written;
// a target that could not be opened answers why). On any failure (a write, a full disk,
// a source failure, or a stop requested of `cancel` between chunks) the file is cut back
// to its size before the call, but only while the bytes of this call are still its
// tail; the status then says what failed and whether anything remains. An empty source
// writes nothing and succeeds with start == end.
Result<AppendRecord> AppendChunks(const LockedTarget& target, const ChunkSource& source,
                                  std::stop_token cancel = {});

// The same for the existing file `path` (never created), locked for the call.
Result<AppendRecord> AppendChunks(NativePathView path, const ChunkSource& source,
                                  std::stop_token cancel = {});

// Inserts the chunks of `source` into the locked regular file `target` at `offset`, in
// place (the file keeps its identity, owner and mode): the file is cut at `offset`, the
// chunks are appended and then `trailer`, the bytes that were cut off. Refused, nothing
// written, unless the file still holds exactly `trailer` from `offset` to its end. On
// any failure the file is put back as it was (cut at `offset`, `trailer` written back).
// The cost is that of the chunks and the trailer, whatever the file's size.
Result<AppendRecord> InsertChunks(const LockedTarget& target, std::uint64_t offset,
                                  std::string_view trailer, const ChunkSource& source,
                                  std::stop_token cancel = {});

// Puts an inserted file back to its bytes before the insertion: cut at `insertAt`,
// `trailer` written back. Answers why not.
std::error_code RestoreTrailer(int fd, std::uint64_t insertAt, std::string_view trailer);

// A source of exactly one chunk: `bytes`.
ChunkSource OneChunk(std::string bytes);

// Cuts the file of `record` back to `record.start`, but only while it is the same file,
// its size is still `record.end` and its last `end - start` bytes are still the ones
// written: equal to `record.bytes` when kept, else hashing to `record.hash`. Otherwise
// refuses and says why; the file is then left alone. An insertion is taken back the
// same way: its bytes must still lie at `insertAt` with `trailer` after them to the
// end; then the file is cut at `insertAt` and `trailer` written back.
Status CutBackAppend(const AppendRecord& record);

// The same checks without cutting: ok when CutBackAppend would cut.
Status CheckStillTail(const AppendRecord& record);

}  // namespace itemsmith
