#pragma once

// The checks every batch runs, the same for the window and the command line.

#include "batch/batch_checks.h"

namespace itemsmith {

// The file-level and consumer checks of the check pass. Each field not filled here
// passes; the built-in steps (pattern, identifiers, duplicates within the batch, both
// targets existing regular files) always run.
BatchChecks StandardBatchChecks();

}  // namespace itemsmith
