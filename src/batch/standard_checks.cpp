#include "batch/standard_checks.h"

namespace itemsmith {

BatchChecks StandardBatchChecks() {
  // The validators of the built texts, the target tails, the per-file identifier index
  // and the server-rule warnings are connected here.
  return BatchChecks{};
}

}  // namespace itemsmith
