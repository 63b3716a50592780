#pragma once

// The fixed texts of the two item formats. The builders write them, the read-back checks
// and the batch's fast path look for them, and the duplicate index reads existing files
// by them: one definition each keeps all of these in step.

#include <string_view>

namespace itemsmith {

// The server entry's internal name: this prefix, then the item's identifier.
inline constexpr std::string_view kAegisNamePrefix = "qv";

// The line that opens the server entry's script block. A script box that already holds
// it is the user's own block, written as typed.
inline constexpr std::string_view kScriptMarker = "    Script: |";

}  // namespace itemsmith
