/*
 * Builds the check callbacks a batch plan calls, in two sets that differ only in whether a
 * one-time header notice is remembered as shown. Every callback except the validator and the
 * warnings captures the caller's TargetChecks by reference, so remembered file shapes, the
 * identifier index, notice memory and server database are shared by the callbacks and by every
 * batch checked with the same TargetChecks. Identifier lookups skip rows whose identifier is not a
 * number, leaving them to entry validation. Taken identifiers come from the duplicate index a
 * slice at a time, and clashes with official items from the server database.
 */
#include "batch/standard_checks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "platform/code_page.h"
#include "validate/client_loader_check.h"
#include "validate/entry_validation.h"
#include "validate/official_items_check.h"
#include "validate/server_rules.h"

namespace itemsmith {
namespace {

// Candidates go to the index a slice at a time, so a batch of any size holds one
// slice of them (and of the index's own bookkeeping) at once.
constexpr size_t kCandidateSlice = 8192;

// One TakenRow per run of hits for the same row, its notes joined with "；". Hits of one row merge
// only when they come one after another in the index's answer. A failing lookup in any slice
// returns its status, dropping rows found in earlier slices.
Result<std::vector<TakenRow>> FindTakenRows(DuplicateIndex& index, NativePathView clientPath,
                                            NativePathView serverPath, const BatchItemIds& ids) {
  std::vector<TakenRow> taken;
  std::vector<IdentifierCandidate> candidates;
  std::vector<size_t> rowOf;
  // Reserving the smaller of the count and the slice keeps a small batch from reserving 8192
  // entries.
  candidates.reserve(std::min(ids.count, kCandidateSlice));
  rowOf.reserve(std::min(ids.count, kCandidateSlice));
  for (size_t from = 0; from < ids.count; from += kCandidateSlice) {
    candidates.clear();
    rowOf.clear();
    // With 20000 rows the slices are rows 0–8191, 8192–16383 and 16384–19999; the last stops at
    // ids.count.
    for (size_t row = from; row < std::min(ids.count, from + kCandidateSlice); ++row) {
      const CodePageText id = ids.Text(row);
      unsigned long number = 0;
      // An identifier that is no number is refused by the validation of its entry.
      if (!ParseItemId(id, number)) continue;
      // Each candidate carries both the number and the prefixed name, so the index can report a
      // clash on either field.
      candidates.push_back(
          {static_cast<std::uint32_t>(number), CodePageText(kAegisNamePrefix) + id});
      // rowOf is filled in step with candidates, so a candidate's position in this slice maps back
      // to its batch row.
      rowOf.push_back(row);
    }
    Result<std::vector<DuplicateHit>> hits =
        index.FindDuplicates(serverPath, clientPath, candidates);
    if (!hits.ok()) return hits.status;
    for (const DuplicateHit& hit : hits.value) {
      // Repeats within the batch are the check pass's own step, named by line there.
      if (hit.path.empty()) continue;
      // hit.candidate is a position within this slice's vector, not a batch row.
      const size_t row = rowOf[hit.candidate];
      // The identifiers are decimal digits: the same bytes in the code page and UTF-8.
      const std::string& name = candidates[hit.candidate].aegisName.bytes();
      // For an identifier clash the prefix is cut off again to show the bare number; for a name
      // clash the whole prefixed name is shown.
      Utf8Text text = hit.field == DuplicateField::kId
                          ? "道具ID " + name.substr(kAegisNamePrefix.size())
                          : "内部名 " + name;
      text += " 已存在于 " + hit.path + " 第 " + std::to_string(hit.line) + " 行";
      // Only the last entry is compared, which is why merging needs a row's hits to be adjacent.
      if (!taken.empty() && taken.back().row == row) {
        taken.back().note += "；" + text;
      } else {
        taken.push_back({row, std::move(text)});
      }
    }
  }
  return taken;
}

// Without an item list from the database, only its notice comes back and no row is marked.
OfficialRows FindOfficialRows(ServerDatabase& database, const FormValues& form,
                              const BatchItemIds& ids) {
  OfficialRows rows;
  ServerDatabaseLook look = database.Look(form.serverFilePath, form.settings);
  rows.notice = std::move(look.notice);
  if (!look.items) return rows;
  const bool replace = form.settings.replaceOfficialItems;
  // Reused for every row, so its buffer is kept between rows.
  std::string aegisName;
  for (size_t row = 0; row < ids.count; ++row) {
    const CodePageText id = ids.Text(row);
    unsigned long number = 0;
    // An identifier that is no number is refused by the validation of its entry.
    if (!ParseItemId(id, number)) continue;
    aegisName.assign(kAegisNamePrefix);
    aegisName += id;
    const OfficialMatch match =
        MatchOfficialItem(*look.items, static_cast<std::uint32_t>(number), aegisName);
    if (!match.any()) continue;
    // A row is put among the replacing rows only when the match is replaces-only and replacing is
    // switched on. Every other match, including a replaces-only one with replacing off, marks the
    // row as taken.
    if (match.replacesOnly() && replace) {
      rows.replacing.push_back({row, DescribeOfficialItem(match.sameId)});
    } else {
      rows.taken.push_back({row, OfficialMatchText(match, id, aegisName, "道具ID ")});
    }
  }
  return rows;
}

BatchChecks ChecksWith(TargetChecks& shared, bool countNoticesAsShown) {
  BatchChecks checks;
  checks.targetFile = [&shared, countNoticesAsShown](NativePathView path,
                                                     TargetFile file) -> Result<Utf8Text> {
    // The shapes are remembered for the placing below and the next look.
    if (file == TargetFile::kClient) return Result<Utf8Text>(shared.shapes.Client(path).status);
    const Result<ServerFileShape> shape = shared.shapes.Server(path);
    if (!shape.ok()) return shape.status;
    // A preview uses a fresh memory on each look, so nothing it shows is recorded in the shared
    // memory.
    HeaderNoticeMemory forThisLook;
    HeaderNoticeMemory& notices = countNoticesAsShown ? shared.headerNotices : forThisLook;
    // The notice is given only for a server file without a header, and only when the memory in use
    // has not yet seen that path.
    if (shape.value.kind != ServerFileKind::kNoHeader || !notices.FirstTime(path)) {
      return Utf8Text();
    }
    return NoHeaderNotice(path);
  };
  checks.place = [&shared](NativePathView path, TargetFile file) -> Result<Placement> {
    if (file == TargetFile::kClient) {
      Result<ClientTableShape> shape = shared.shapes.Client(path);
      if (!shape.ok()) return shape.status;
      return ClientPlacement(shape.value);
    }
    Result<ServerFileShape> shape = shared.shapes.Server(path);
    if (!shape.ok()) return shape.status;
    return ServerPlacement(shape.value, path);
  };
  checks.findTaken = [&shared](NativePathView clientPath, NativePathView serverPath,
                               const BatchItemIds& ids) {
    return FindTakenRows(shared.identifiers, clientPath, serverPath, ids);
  };
  checks.findOfficial = [&shared](const FormValues& form, const BatchItemIds& ids) {
    return FindOfficialRows(shared.serverDatabase, form, ids);
  };
  // One validator per batch: it remembers the first entry that passed whole.
  checks.validatePair = [validator = std::make_shared<BatchEntryValidator>()](
                            const FormValues& round, std::string_view clientRecord,
                            std::string_view serverEntry) {
    return validator->Validate(round, clientRecord, serverEntry);
  };
  checks.clientKeys = [&shared](const FormValues& form) {
    return ClientKeysForTarget(shared.shapes, form);
  };
  checks.clientLoader = [&shared](const FormValues& form) {
    return TargetClientLoader(shared.shapes, form);
  };
  checks.warnings = [](const FormValues& round) {
    std::vector<Utf8Text> texts;
    // Warnings are moved out of the temporary result rather than copied.
    for (ServerRuleWarning& warning : CheckServerRules(round).warnings) {
      texts.push_back(std::move(warning.text));
    }
    return texts;
  };
  return checks;
}

}  // namespace

// true: a header notice given here is recorded as shown.
BatchChecks StandardBatchChecks(TargetChecks& shared) { return ChecksWith(shared, true); }

// false: the notice is given again on every look.
BatchChecks PreviewBatchChecks(TargetChecks& shared) { return ChecksWith(shared, false); }

}  // namespace itemsmith
