/*
 * Predicts how the form should look when a batch ends, and the field updates that follow from it.
 * PredictBatchEnd counts the non-blank lines, finds the last round's identifier and matches the
 * sample pattern against the last line. BatchEndUpdates turns that result into updates.
 * FormBeforeBatch builds the same kind of updates from the form's current values.
 */
#include <string>
#include <utility>

#include "batch/batch_lines.h"
#include "batch/batch_plan.h"
#include "extract/sample_extraction.h"
#include "model/field_updates.h"
#include "model/item_id_sequence.h"

namespace itemsmith {

BatchEnd PredictBatchEnd(const FormValues& form, std::string_view lines) {
  BatchEnd end;
  std::string_view last;
  ForEachBatchLine(lines, [&](const BatchLine& line) {
    ++end.rounds;
    last = line.text;
    return true;
  });
  end.itemId = form.itemId;
  // With no rounds, the identifier stays the form's own and no fields are taken.
  if (end.rounds == 0) return end;
  const auto rounds = static_cast<size_t>(end.rounds);
  // The last round is at index rounds - 1; for example, three lines give the identifier of row 2.
  end.itemId = ItemIdsFor(form, rounds).Text(rounds - 1);
  SampleMatch match = MatchSample(form.samplePattern, last);
  end.matched = match.matched;
  end.fields = std::move(match.fields);
  return end;
}

FieldUpdates BatchEndUpdates(const FormValues& form, const BatchEnd& end) {
  FieldUpdates updates;
  if (end.rounds == 0) return updates;
  if (form.autoIncrement) updates.texts.emplace_back(&FormValues::itemId, end.itemId);
  AddExtracted(end.fields, updates);
  return updates;
}

FieldUpdates FormBeforeBatch(const FormValues& form, const BatchEnd& end) {
  BatchEnd before;
  before.rounds = end.rounds;
  before.itemId = form.itemId;
  // The end's group count is kept, but the form's current model name, view and item name are used.
  before.fields = {end.fields.groupCount, form.modelName, form.view, form.itemName};
  return BatchEndUpdates(form, before);
}

}  // namespace itemsmith
