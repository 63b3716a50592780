#pragma once

// Where built entries go in a target file and in what shape: at the end (an append), or
// inside the file before a trailer that stays after them (an item table's closing
// brace and loader, a server file's "Footer:"). The entries are built with CRLF line
// ends and the server's usual indentation; the placement says how the file at hand
// wants them: its own line ends, its own list indentation, a comma or a "Body:" line
// before them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

// A trailer larger than this is refused: it is written back whole at each insert and
// kept in the journal, and an item table's loader or a server file's footer is a few
// kilobytes.
inline constexpr std::uint64_t kMaxTrailerBytes = 1024 * 1024;

enum class LineEnd { kCrLf, kLf };

struct Placement {
  // False: appended at the end of the file, as the file's size is then. True: the file
  // is cut at `offset`, and the entries then `trailer` (the bytes cut off) are appended.
  bool inside = false;
  std::uint64_t offset = 0;
  std::string trailer;
  LineEnd lineEnd = LineEnd::kCrLf;
  // Extra blanks before every non-empty line of the entries (a server file whose list
  // sits at another indentation); negative takes up to that many blanks away.
  int indentDelta = 0;
  // Written before the first entry (",", "Body:", a line end the file lacks).
  std::string prefix;
  // The entries start with a line end; an insertion at a line start moves it after
  // the last one (unless that already ends with one).
  bool atLineStart = false;
  // Said to the user once the entries are written ("Body:" was added).
  std::string notice;
};

// The bytes that `entries` (one chunk of whole entries, each starting with CRLF) become
// at `placement`; `first` and `last` say whether the chunk opens or closes the write.
CodePageText PlacedText(const Placement& placement, std::string_view entries, bool first,
                        bool last);

// The number of bytes PlacedText gives for all of `entries` in one chunk.
inline std::uint64_t PlacedSize(const Placement& placement, std::string_view entries) {
  return PlacedText(placement, entries, true, true).size();
}

}  // namespace itemsmith
