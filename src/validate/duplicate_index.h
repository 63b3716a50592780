#pragma once

// Which item identifiers the target files already hold: the server file's "- Id: N"
// and "AegisName: X" lines and the client file's "[N] = {" keys, each with its line.
// The index of a file is kept in memory and brought up to date at each look: when the
// file only grew, only the new bytes are read; when it changed in any other way, it is
// read again. So it stays right while another program edits the file between looks.
// After the tool's own insertion inside the file, only the lines from the insertion
// point on are read again.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "entries/own_writes.h"
#include "model/form_values.h"
#include "platform/status.h"
#include "validate/file_reading.h"

namespace itemsmith {

// One item about to be written: its identifier and its server-side internal name.
struct IdentifierCandidate {
  std::uint32_t id = 0;
  CodePageText aegisName;
};

enum class DuplicateField { kId, kAegisName };

// A candidate whose identifier or internal name is already taken.
struct DuplicateHit {
  size_t candidate = 0;  // its position in the list that was checked
  DuplicateField field = DuplicateField::kId;
  NativePath path;         // the file that holds it; empty when an earlier candidate does
  std::uint64_t line = 0;  // the line in that file (from 1), or the earlier candidate's position
};

// Identifiers found in one file, each with the first line that holds it. Internal
// names are kept in lower case: the server looks them up without regard to case.
struct FileIdentifiers {
  std::unordered_map<std::uint32_t, std::uint64_t> ids;
  std::unordered_map<std::string, std::uint64_t> aegisNames;
};

// Thread-safe: every public call takes one lock for its whole duration, so the writer
// thread and a batch may share one index.
class DuplicateIndex {
 public:
  // Every candidate whose identifier is in either file or whose internal name is in
  // the server file, and every candidate that repeats an earlier one of the list, in
  // list order. A missing file holds nothing.
  Result<std::vector<DuplicateHit>> FindDuplicates(NativePathView serverPath,
                                                   NativePathView clientPath,
                                                   std::span<const IdentifierCandidate> candidates);

  // The smallest identifier at or above `from` that neither file holds (nor its
  // internal name `kAegisNamePrefix` + identifier) and that is not in `alsoTaken`.
  Result<std::uint32_t> NextFreeId(NativePathView serverPath, NativePathView clientPath,
                                   std::uint32_t from,
                                   std::span<const std::uint32_t> alsoTaken = {});

  // For one insert from the form: refused with kDuplicate when the form's identifier
  // or internal name is taken, naming the file, the line and the next free identifier
  // (one that is not in `alsoTaken` either).
  Status CheckFormIdentifiers(const FormValues& values,
                              std::span<const std::uint32_t> alsoTaken = {});

 private:
  enum class Kind { kServer, kClient };

  struct FileState {
    FileIdentity identity;
    bool exists = false;
    FileIdentifiers found;       // from complete lines
    FileIdentifiers unfinished;  // from the last line when no line break ends it yet
    std::string pending;         // that last line's first bytes
    std::uint64_t completeLines = 0;
    std::string tail;  // the last bytes that were read, to tell growth from rewriting
  };

  Result<const FileState*> Update(NativePathView path, Kind kind);
  static Status ReadAll(const ReadOnlyFile& file, Kind kind, FileState& state);
  // Brings `state` up to date after our own insertion `write` (entries/own_writes.h):
  // forgets what stood from the insertion point's line on and reads from there to the
  // end. False when it cannot; the file is then read whole.
  static bool ReadAfterInsertion(const ReadOnlyFile& file, const OwnWrite& write, Kind kind,
                                 FileState& state);
  static Status ReadFrom(const ReadOnlyFile& file, std::uint64_t from, Kind kind, FileState& state);
  static void Parse(std::string_view bytes, Kind kind, FileState& state);
  static std::optional<std::uint64_t> FindId(const FileState& state, std::uint32_t id);
  static std::optional<std::uint64_t> FindAegisName(const FileState& state,
                                                    const std::string& lowerName);
  std::uint32_t NextFreeLocked(const FileState& server, const FileState& client, std::uint32_t from,
                               std::span<const std::uint32_t> alsoTaken, bool& found) const;

  std::mutex mutex_;
  std::map<std::pair<std::string, Kind>, FileState> files_;
};

}  // namespace itemsmith
