#pragma once

// The wording that tells the user nothing was written, one definition per message, so
// that every refusal says it alike.

#include <string_view>

#include "platform/text_types.h"

namespace itemsmith {

enum class NotWritten {
  kEntry,              // before what stopped an insert
  kBatchLine,          // on its own line after a batch's refusal
  kFileLeftAsItWas,    // for a target file a cut-short batch never reached
  kJournal,            // after the journal's path, before why it could not be written
  kBothFiles,          // after a check's refusal
  kBothFilesEditForm,  // after an entry that would not load: the form has to change
};

// The message in UTF-8, like every message.
const Utf8Text& NotWrittenText(NotWritten message);

// After a dry run's count of checked lines, in UTF-8 for the terminal.
inline constexpr std::string_view kDryRunNothingWrittenUtf8 = "（--dry-run：未写入任何内容）";

}  // namespace itemsmith
