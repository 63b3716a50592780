#pragma once

// The checks every batch runs, the same for the window and the command line.

#include "batch/batch_checks.h"
#include "validate/target_checks.h"

namespace itemsmith {

// The checks of a batch that is to be written: both target tails, the identifiers
// and server names already in either file (through the shared index), both built texts
// read back by the consumers' parsers, and the server-rule warnings. A one-time notice
// found here counts as shown. `shared` must outlive the checks.
BatchChecks StandardBatchChecks(TargetChecks& shared);

// The same checks for a preview, which writes nothing: the index is shared, but a
// one-time notice is given every time and not counted as shown, so the write that
// follows still gives it.
BatchChecks PreviewBatchChecks(TargetChecks& shared);

}  // namespace itemsmith
