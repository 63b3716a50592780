#pragma once

// The moments inside a journalled write or undo where a process that dies leaves the
// target files between two states: the journal written, one file changed, both changed,
// the journal about to go. The writers pass each one and do nothing else there; the
// crash tests install an observer that ends the process at a chosen moment, so every
// moment is tried on purpose rather than hit by timing. The program never installs one.

namespace itemsmith {

enum class WriteStep {
  kJournalWritten,   // the journal is on disk; no target file has changed yet
  kFirstFileDone,    // the first file is appended to or cut back
  kSecondFileDone,   // the second file too
  kJournalRemoving,  // the work is over; the journal is removed next
  kTrailerCut,       // an insertion cut its file at the insertion point
  kEntriesInserted,  // an insertion wrote its entries; the trailer goes after them next
};

using WriteStepObserver = void (*)(WriteStep step);

// Installs `observer` for every thread of the process; nullptr removes it.
void ObserveWriteSteps(WriteStepObserver observer);

// Tells the observer, if there is one, that `step` is reached.
void PassWriteStep(WriteStep step);

}  // namespace itemsmith
