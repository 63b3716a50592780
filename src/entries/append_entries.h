#pragma once

// The insert action's result: both entries of one item, built once, to be appended to
// their files as a pair (entries/last_write.h).

#include <string>

#include "entries/placement.h"
#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// One item's two texts and the files they go to, built once: what the writer queue
// holds, and what a check before writing would look at.
struct BuiltEntries {
  NativePath clientPath;
  CodePageText clientEntry;
  NativePath serverPath;
  CodePageText serverEntry;
  // Where each goes: appended (as built) unless the checks before the write placed it
  // inside its file, in which case its text is already in the file's own shape.
  Placement clientPlace;
  Placement serverPlace;
  // What the form's identifier box showed before the press and what the press left in
  // it, kept with the write so that its undo can put the box back; empty when unknown.
  CodePageText itemIdBefore;
  CodePageText itemIdAfter;
};

// The journal's record of the pair's write.
struct PlannedAppend;

BuiltEntries BuildEntries(const FormValues& values);

}  // namespace itemsmith
