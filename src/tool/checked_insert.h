#pragma once

// The insert action with its checks: each press's entries are checked against the
// target files and the consumers' rules on the writer thread, in press order, right
// before they are appended, so a check sees every earlier press's write.

#include "entries/append_entries.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "model/control_access.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "validate/target_checks.h"

namespace itemsmith {

// Checks `entries` (built from `values`) and appends them when nothing refuses, each
// file on its own as the plain append does, recorded in `log` when given. A refusal
// writes neither file. The refusal, the checks' notices and any append failure go to
// `notices`, one notice each. True when the entries were handed to the append. Blocks
// on the files; never throws.
bool AppendCheckedEntries(TargetChecks& checks, const FormValues& values,
                          const BuiltEntries& entries, NoticeSink& notices, LastWriteLog* log);

// The insert button's handler (GUI thread): steps and reads the form as
// `InsertEntries` does, builds the entries from the values of this moment and queues
// their checked append on `writer`. `checks`, `form` (for the notices) and `log` must
// outlive everything queued.
void InsertCheckedEntries(ControlAccess& form, EntryWriter& writer, TargetChecks& checks,
                          LastWriteLog* log = nullptr);

}  // namespace itemsmith
