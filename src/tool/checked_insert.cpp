#include "tool/checked_insert.h"

#include <string>
#include <utility>

#include "entries/client_entry.h"
#include "entries/insert_entries.h"
#include "entries/reporting_failures.h"
#include "validate/client_loader_check.h"

namespace itemsmith {
bool CheckBeforeAppend(TargetChecks& checks, const FormValues& values, BuiltEntries& entries,
                       NoticeSink& notices) {
  return ReportingFailures(notices, [&] {
    // The record's name keys as the target table's loader reads them: known only now,
    // with the file locked, so the record is built again when they differ from the form's.
    FormValues resolved = values;
    resolved.settings.clientKeys = ClientKeysForTarget(checks.shapes, values);
    if (resolved.settings.clientKeys != ClientKeySpelling::kFormSpelling) {
      entries.clientEntry = BuildClientEntry(resolved);
    }
    PairCheck check =
        CheckPairForTargets(checks, resolved, entries.clientEntry, entries.serverEntry);
    for (const Utf8Text& notice : check.notices) notices.PostNotice(notice);
    // Last, so that it is the newest notice: the one shown on top.
    if (!check.refusal.ok()) {
      notices.PostNotice(check.refusal.message());
      return false;
    }
    // Where the entries go was found by the checks above and is remembered: placing
    // them reads no more than the trailers. The identifier index learns of the write at
    // its next look (entries/own_writes.h), reading only what went in.
    if (Status placed = PlaceBuiltEntries(checks.shapes, entries); !placed.ok()) {
      notices.PostNotice(placed.message());
      return false;
    }
    return true;
  });
}

FieldUpdates PressInsert(const FormValues& values, EntryWriter& writer, TargetChecks& checks,
                         NoticeSink& notices, PressWritten written) {
  InsertPress press;
  ReportingFailures(notices, [&] {
    press = PrepareInsert(values, writer.HasRoom());
    if (!press.refusal.empty()) {
      notices.PostNotice(press.refusal);
      return false;
    }
    BuiltEntries entries = BuildEntries(press.values);
    entries.itemIdBefore = values.itemId;
    entries.itemIdAfter = press.values.itemId;
    std::function<void(const LastWrite&)> told;
    if (written) {
      told = [written = std::move(written), itemId = press.values.itemId](const LastWrite& write) {
        written(itemId, write);
      };
    }
    return writer.Submit(
        std::move(entries),
        [&checks, &notices, checked = press.values](BuiltEntries& entries) {
          return CheckBeforeAppend(checks, checked, entries, notices);
        },
        std::move(told));
  });
  return std::move(press.updates);
}

}  // namespace itemsmith
