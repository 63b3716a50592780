#pragma once

// The check pass of a batch: every line matched, given its identifier and checked, all
// before any byte is written. A batch of N non-blank lines is meant to write exactly
// what N rounds of the extraction button and then the insert button would write, one
// round per line, each from the first page as it stands with that line's groups.

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_checks.h"
#include "batch/batch_lines.h"
#include "batch/batch_row.h"
#include "entries/item_id_rule.h"
#include "entries/placement.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "model/item_id_sequence.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

struct BatchPlan {
  FormValues form;  // the first page as it stood, paths included
  // The batch's lines (code page), which the rows' fields point into; shared, so a
  // preview and the write of the same text hold it once.
  std::shared_ptr<const std::string> lines;
  int groupCount = 0;          // groups the pattern has (from the first matching line)
  std::vector<BatchRow> rows;  // one per non-blank line, in order
  BatchItemIds ids;            // the rows' identifiers
  // The texts of the rows' findings, each distinct text once (BatchRow::note).
  std::vector<Utf8Text> notes;
  std::vector<CodePageText> storedTexts;  // see TextPiece::kStored
  // Ok when the batch may be written; else every reason, one per line of the message.
  Status status;
  // What the check pass has to tell that refuses nothing, such as a server file without
  // "Header:" and "Body:"; shown with the result either way.
  std::vector<Utf8Text> notices;
  // What the write pass will append to each file, counted when the check pass built
  // every pair (the write's journal needs it before the first byte).
  bool entryBytesCounted = false;
  std::uint64_t clientBytes = 0;
  std::uint64_t serverBytes = 0;
  // Where the write pass puts each file's entries (BatchChecks::place); at the end when
  // no check placed them.
  Placement clientPlace;
  Placement serverPlace;
};

// Progress of long work: `done` of `total` rounds of the current stage.
enum class BatchStage { kChecking, kWritingClient, kWritingServer };
using BatchProgress =
    std::function<void(BatchStage stage, std::uint64_t done, std::uint64_t total)>;

// A batch holds one preview row per line (36 bytes, besides the line itself); beyond
// this many lines it is refused, so its memory stays bounded whatever the input.
inline constexpr size_t kMaxBatchLines = 200'000;

// The refusal of a batch without a single non-blank line, in UTF-8: the plan and the
// page that refuses before planning say it alike.
inline constexpr std::string_view kNoLinesToMakeUtf8 = "没有要生成的行：每个非空行生成一个道具";

struct PlanOptions {
  // Build and validate every pair (the write needs it; a quick preview may skip it).
  bool buildEntries = true;
  // Read the target files (existence, tail, duplicates).
  bool checkFiles = true;
  BatchProgress progress;
  std::stop_token cancel;
  // Where the identifier box's text came from, for a refusal of the identifier to name.
  ItemIdOrigin shownIdOrigin = ItemIdOrigin::kTyped;
};

// The check pass (a text of more than kMaxBatchLines lines is refused before it), in
// this order:
//   1. every line matched against the pattern (`samplePattern`); lines that do not match
//      are listed by number and refuse the batch; a pattern the regular expression
//      refuses (invalid, too large, over the matching limits) refuses the batch at once
//      with that reason;
//   2. identifiers: with "ID自增+" on, line k carries the identifier shown stepped k
//      times, as k presses would; more than one line with it off or a step of 0 would
//      give every line the same identifier and refuses the batch; a line whose
//      identifier CheckItemId refuses (empty, not a number from 1 to 4294967295, too
//      large for the server's memory, or a step that wrapped) refuses it, all such
//      lines listed;
//   3. duplicates within the batch (identifier, and the server's name made from it);
//   4. the target files: both must be existing regular files, then `checks.targetFile`,
//      whose notices go to the plan's `notices`;
//   5. duplicates against both files, through `checks.findTaken`, then against the
//      item files the server loads beside the server file, through
//      `checks.findOfficial` (its notices, and the server items the batch replaces
//      when the settings allow it, go to the plan's `notices`);
//   6. each pair built and given to `checks.validatePair`;
//   7. the server-rule warnings, through `checks.warnings` (shown, not refusing).
// `options.cancel` stops it between lines; the plan is then refused as cancelled.
BatchPlan PlanBatch(const FormValues& form, std::shared_ptr<const std::string> lines,
                    const BatchChecks& checks, const PlanOptions& options = {});
// The same with a copy of `lines`.
BatchPlan PlanBatch(const FormValues& form, std::string_view lines, const BatchChecks& checks,
                    const PlanOptions& options = {});

// One row's identifier, model, view and name.
struct RoundFields {
  CodePageText itemId;
  std::string_view modelName;  // into the plan's lines or form
  std::string_view view;
  std::string_view itemName;
};
RoundFields RowFields(const BatchPlan& plan, size_t row);

// The values of one round: the form with row `row`'s identifier, model, view and name.
void ApplyRound(const BatchPlan& plan, size_t row, FormValues& values);

// What the first page shows after the batch: the last round's identifier (when the
// step is on) and the last line's groups. Cheap: only the last line is matched, so
// the window can show it the moment a batch is queued.
struct BatchEnd {
  int rounds = 0;        // non-blank lines
  bool matched = false;  // the last line matched (else the batch will be refused)
  CodePageText itemId;
  ExtractedFields fields;  // the last line's groups
};
BatchEnd PredictBatchEnd(const FormValues& form, std::string_view lines);

// The identifier (when the step is on) and the fields the pattern fills, as N presses
// and extractions would leave them.
FieldUpdates BatchEndUpdates(const FormValues& form, const BatchEnd& end);
// The same fields as `form` shows them before the batch: what the page goes back to
// when the batch writes nothing.
FieldUpdates FormBeforeBatch(const FormValues& form, const BatchEnd& end);

// The state column's text.
const Utf8Text& RowStateText(const BatchPlan& plan, const BatchRow& row);

// The plan's notices, then one line per distinct server-rule warning with the lines it
// is about ("第 1-3、7 行…"), joined by line breaks; empty when there is nothing to tell.
Utf8Text BatchNotices(const BatchPlan& plan);

}  // namespace itemsmith
