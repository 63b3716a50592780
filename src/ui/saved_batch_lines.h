#pragma once

// The batch page's lines, kept in the user's state folder between runs, so lines pasted
// and not yet written survive the window's closing. The file holds the lines byte for
// byte as the box holds them (UTF-8, LF line breaks), whatever they are: a character the
// code page lacks is kept too, and refused only when a batch is made of it. The file is
// replaced whole, so a crash leaves the old lines or the new ones, never a part.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// A file larger than this is not read back (the batch itself refuses far fewer lines).
inline constexpr std::uint64_t kMaxSavedBatchLinesBytes = 64ull << 20;

class SavedBatchLines {
 public:
  // `stateFolder` as the file system names it, without a trailing "/"; "" keeps nothing.
  explicit SavedBatchLines(const NativePath& stateFolder);

  // Any thread. The lines kept (UTF-8), "" when none are. Refused, naming the file and
  // why, when it cannot be read, is too large or is not UTF-8 text.
  Result<std::string> Load() const;

  // Any thread. Keeps `utf8` (an empty text removes the file), unless a save with a
  // larger `sequence` has been made already: saves handed to several threads end with
  // the newest. Refused, naming the file and why, when it cannot be written.
  Status Save(std::uint64_t sequence, std::string_view utf8);

  // Where the lines are kept; "" when nowhere.
  const NativePath& path() const { return path_; }

 private:
  NativePath folder_;
  NativePath path_;
  std::mutex mutex_;
  std::uint64_t saved_ = 0;  // the sequence of the newest save made, under mutex_
};

}  // namespace itemsmith
