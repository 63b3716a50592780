#pragma once

// A press of the insert button, decided on the form's values of the moment of the
// press: the identifier step and whether the press may go on to the writer queue.

#include <string_view>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// The identifier after one step: both texts read as 32-bit integers, the sum written
// out in full (the first identifier of ItemIdsFrom with the step on).
CodePageText NextItemId(std::string_view itemId, std::string_view idStep);

struct InsertPress {
  // The stepped identifier, for the form to show whether or not the press goes on.
  FieldUpdates updates;
  // The values to write: the form's, with the stepped identifier.
  FormValues values;
  // Why nothing may be queued; empty when the press goes on.
  Utf8Text refusal;
};

// With "ID自增+" checked the identifier steps on first. A full writer queue refuses the
// press before the step, so the identifier box never runs ahead of the files; an
// identifier that CheckItemId refuses (empty, not a number from 1 to 4294967295, so
// large that the server runs out of memory loading it, or a step that wrapped) is
// refused after it.
InsertPress PrepareInsert(FormValues values, bool queueHasRoom);

}  // namespace itemsmith
