#pragma once

// The insert action with its checks: each press's entries are checked against the
// target files and the consumers' rules on the writer thread, in press order, right
// before they are appended, so a check sees every earlier press's write.

#include <functional>

#include "entries/append_entries.h"
#include "entries/entry_writer.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "validate/target_checks.h"

namespace itemsmith {

// Checks `entries` (built from `values`) against the target files and the consumers'
// rules. The checks' notices and a refusal go to `notices`, one notice each, the
// refusal last. True when the entries may be written, then placed in their files'
// shapes (PlaceBuiltEntries: inside a closed item table, before a footer, in the
// files' line ends); a refusal means neither file may be written. Blocks on the
// files; never throws.
bool CheckBeforeAppend(TargetChecks& checks, const FormValues& values, BuiltEntries& entries,
                       NoticeSink& notices);

// The insert button, on the values the form held when it was pressed: steps the
// identifier as `PrepareInsert` does, builds the entries from the stepped values and
// queues them on `writer`, to be appended (with the writer's record and journal) once
// they pass `CheckBeforeAppend` there. A refused press posts its reason to `notices`.
// Answers what the form shows afterwards (the stepped identifier). Once the pair is
// written, `written` (when given) is told on the writer thread, with the identifier
// written; the write keeps what the identifier box showed before and after the press,
// for its undo. `checks`, `notices` and `written` must outlive everything queued. Never
// throws.
using PressWritten = std::function<void(const CodePageText& itemId, const LastWrite& write)>;
FieldUpdates PressInsert(const FormValues& values, EntryWriter& writer, TargetChecks& checks,
                         NoticeSink& notices, PressWritten written = {});

}  // namespace itemsmith
