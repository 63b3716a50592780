#pragma once

// The insert action with its checks: each press's entries are checked against the
// target files and the consumers' rules on the writer thread, in press order, right
// before they are appended, so a check sees every earlier press's write.

#include "entries/append_entries.h"
#include "entries/entry_writer.h"
#include "model/control_access.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "validate/target_checks.h"

namespace itemsmith {

// Checks `entries` (built from `values`) against the target files and the consumers'
// rules. The checks' notices and a refusal go to `notices`, one notice each, the
// refusal last. True when the entries may be appended; a refusal means neither file
// may be written. Blocks on the files; never throws.
bool CheckBeforeAppend(TargetChecks& checks, const FormValues& values, const BuiltEntries& entries,
                       NoticeSink& notices);

// The insert button's handler (GUI thread): steps and reads the form as
// `InsertEntries` does, builds the entries from the values of this moment and queues
// them on `writer`, to be appended (with the writer's record and journal) once they
// pass `CheckBeforeAppend` there. `checks` and `form` (for the notices) must outlive
// everything queued.
void InsertCheckedEntries(ControlAccess& form, EntryWriter& writer, TargetChecks& checks);

}  // namespace itemsmith
