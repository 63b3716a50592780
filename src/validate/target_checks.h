#pragma once

// What the checks before an append remember from one append to the next: the
// identifier index of the target files and the server files already told that they
// lack "Header:" and "Body:". One per running tool (the window, or one command-line
// run), shared by its inserts and batches, so each file is read in full once and each
// notice is shown once. Both parts are thread-safe.

#include "validate/duplicate_index.h"
#include "validate/target_tail.h"

namespace itemsmith {

struct TargetChecks {
  DuplicateIndex duplicates;
  HeaderNoticeMemory headerNotices;
};

}  // namespace itemsmith
