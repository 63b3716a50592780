/*
 * Keeps one process-wide observer in an atomic, so threads install it and pass steps without a
 * lock.
 */
#include "fileutil/write_steps.h"

#include <atomic>

namespace itemsmith {
namespace {

std::atomic<WriteStepObserver> observer{nullptr};

}  // namespace

void ObserveWriteSteps(WriteStepObserver installed) { observer.store(installed); }

void PassWriteStep(WriteStep step) {
  if (const WriteStepObserver current = observer.load()) current(step);
}

}  // namespace itemsmith
