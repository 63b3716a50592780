#pragma once

// The handler of the insert button, on the GUI thread: the identifier step and the
// hand-over of one item's values to the writer queue.

#include <functional>

#include "entries/entry_writer.h"
#include "model/control_access.h"
#include "platform/text_types.h"

namespace itemsmith {

// The identifier after one step: both texts read as integers, summed as doubles.
CodePageText NextItemId(std::string_view itemId, std::string_view idStep);

// Adds the step box to the identifier box (both read as integers, summed as
// doubles) and writes the sum back into the identifier box.
void StepItemId(ControlAccess& form);

// Queues one press's values on the writer; false when nothing was queued.
using InsertHandOver = std::function<bool(const FormValues& values)>;

// Steps the identifier when auto-increment is checked, takes the form's values and
// hands them over with `handOver`, which queues them on `writer`. A full queue refuses
// the press before the step; an identifier that is empty (or only blanks) is refused
// after it. Both refusals post a notice and write nothing.
void InsertEntries(ControlAccess& form, EntryWriter& writer, const InsertHandOver& handOver);

// The same, queueing the built entries as they are, without checks.
void InsertEntries(ControlAccess& form, EntryWriter& writer);

}  // namespace itemsmith
