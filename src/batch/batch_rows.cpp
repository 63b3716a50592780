/*
 * Builds the plan's rows from the batch's lines and reads each round's values back out of them.
 * MatchLines matches every non-blank line. For each group the pattern has, PieceOf records where
 * the group's bytes lie in the shared lines. RowFields and ApplyRound resolve those pieces through
 * PieceText, taking the form's own value or a stored text where no piece of the lines applies.
 * Mark keeps each row's weightiest finding, whose text is held once in the plan's notes through
 * NoteTable.
 */
#include <string>
#include <utility>

#include "batch/batch_plan.h"
#include "batch/batch_plan_steps.h"
#include "extract/sample_extraction.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Where a group's text lies in its line: a regex that works losslessly gives back bytes
// of the line, so they are found there; anything else is kept as it is.
TextPiece PieceOf(BatchPlan& plan, std::string_view line, size_t lineOffset, CodePageText&& group) {
  // This takes the group's first occurrence in the line, which may not be where the regex matched
  // it. The bytes are equal either way, so the round's value is the same.
  if (const size_t at = line.find(group); at != std::string_view::npos) {
    return {static_cast<std::uint32_t>(lineOffset + at), static_cast<std::uint32_t>(group.size())};
  }
  plan.storedTexts.push_back(std::move(group));
  // For a stored piece, `offset` indexes storedTexts and `length` carries only the kStored marker.
  return {static_cast<std::uint32_t>(plan.storedTexts.size() - 1), TextPiece::kStored};
}

std::string_view PieceText(const BatchPlan& plan, const TextPiece& piece,
                           const CodePageText& formValue) {
  if (piece.length == TextPiece::kFormValue) return formValue;
  if (piece.length == TextPiece::kStored) return plan.storedTexts[piece.offset];
  return std::string_view(*plan.lines).substr(piece.offset, piece.length);
}

}  // namespace

void Mark(BatchRow& row, BatchRowState state, Utf8Text note, NoteTable& notes) {
  // The enum's order is the weight, with kNoMatch above kDuplicate, kInvalid, kWarning and kOk. At
  // equal weight a finding replaces only a row that has no note yet, so a second kDuplicate leaves
  // the first one's text.
  if (state > row.state || (state == row.state && row.note == kNoNote)) {
    row.state = state;
    row.note = notes.Add(std::move(note));
  }
}

Utf8Text MatchLines(BatchPlan& plan, size_t lineCount, const PlanOptions& options,
                    NoteTable& notes) {
  const std::string_view text = *plan.lines;
  const std::string_view pattern = plan.form.samplePattern;
  bool sawMatch = false;
  Utf8Text refusal;
  plan.rows.reserve(lineCount);
  ForEachBatchLine(text, [&](const BatchLine& line) {
    // Returning false ends the walk, and the rows pushed so far stay in the plan.
    if (options.cancel.stop_requested()) return false;
    BatchRow row;
    row.lineNumber = static_cast<std::uint32_t>(line.lineNumber);
    SampleMatch match = MatchSample(pattern, line.text);
    // A regex failure ends the walk at once with a refusal for the whole batch. The current line
    // gets no row.
    if (match.failure != RegexFailure::kNone) {
      refusal = RegexFailureText(match.failure);
      // Over the limits on one line: name it. The pattern itself refused: every line would.
      if (match.failure == RegexFailure::kMatchLimit) {
        refusal = Utf8Text("第 ") + std::to_string(line.lineNumber) + Utf8Text(" 行：") + refusal;
      }
      refusal += Utf8Text("。请修改第一页的正则表达式（命令行：--pattern）或这一行");
      return false;
    }
    if (!match.matched) {
      static const Utf8Text kNoMatch = Utf8Text("与正则表达式不匹配");
      Mark(row, BatchRowState::kNoMatch, kNoMatch, notes);
    } else {
      ExtractedFields& fields = match.fields;
      // The group count comes from the first matching line only, because every line is matched
      // against the same pattern.
      if (!sawMatch) plan.groupCount = fields.groupCount;
      sawMatch = true;
      // The line's text views the shared lines, so the pointer difference is its offset there.
      // This lets a piece's offset index the whole of plan.lines.
      const size_t offset = static_cast<size_t>(line.text.data() - text.data());
      // Fields beyond groupCount keep kFormValue. With two groups, for example, every round uses
      // the form's item name.
      if (fields.groupCount > 0) {
        row.modelName = PieceOf(plan, line.text, offset, std::move(fields.modelName));
      }
      if (fields.groupCount > 1)
        row.view = PieceOf(plan, line.text, offset, std::move(fields.view));
      if (fields.groupCount > 2) {
        row.itemName = PieceOf(plan, line.text, offset, std::move(fields.itemName));
      }
    }
    // A line that does not match still gets a row, so its number can be listed in the refusal.
    plan.rows.push_back(row);
    return true;
  });
  return refusal;
}

RoundFields RowFields(const BatchPlan& plan, size_t row) {
  const BatchRow& at = plan.rows[row];
  return {plan.ids.Text(row), PieceText(plan, at.modelName, plan.form.modelName),
          PieceText(plan, at.view, plan.form.view),
          PieceText(plan, at.itemName, plan.form.itemName)};
}

void ApplyRound(const BatchPlan& plan, size_t row, FormValues& values) {
  RoundFields fields = RowFields(plan, row);
  values.itemId = std::move(fields.itemId);
  // Assigned, not copied anew, so a walk over every round reuses the strings' room.
  values.modelName.assign(fields.modelName);
  values.view.assign(fields.view);
  values.itemName.assign(fields.itemName);
}

}  // namespace itemsmith
