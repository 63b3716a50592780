#pragma once

// Which spelling of the two display-name fields a client table calls for. The client's
// loader passes `DESC.unidentifiedDisplayName` and `DESC.identifiedDisplayName` to
// `AddItem`; a record keyed "...DiSPlayName" hands it nil for both names. The evidence is
// the loader's own text (it sits after the table) and the keys of records the table
// already holds, each read from a bounded piece of the file.

#include <cstddef>
#include <string_view>

#include "model/tool_settings.h"

namespace itemsmith {

// The most bytes of each piece of evidence that are looked at, from its start.
inline constexpr size_t kSpellingEvidenceBytes = 64 * 1024;

// What the target says, in this order: a loader text that reads one spelling of the
// name fields and not the other gives that spelling; else records whose keys use
// "...DisplayName" give kDisplayName, records that use only "...DiSPlayName" give
// kFormSpelling; with no evidence (an empty file, a table without records, no loader)
// kFollowFile. Names inside Lua comments are no evidence; a name in a string (as in
// `DESC["identifiedDisplayName"]`) is. `loaderText`: the text after the table;
// `recordsSample`: the table's first few KiB or its last records, from a line start.
ClientKeySpelling DetectClientKeySpelling(std::string_view loaderText,
                                          std::string_view recordsSample);

// The spelling a new record gets: `setting` when it forces one, else what the target
// says, else the form's spelling. Never kFollowFile: put it into the values the record
// is built and read back from (`values.settings.clientKeys`).
ClientKeySpelling ResolveClientKeySpelling(ClientKeySpelling setting, std::string_view loaderText,
                                           std::string_view recordsSample);

}  // namespace itemsmith
