/*
 * Turns the plan's findings and line numbers into the texts the user reads: lists of line numbers,
 * a row's state column, and the batch's notices. BatchNotices puts the plan's own notices first.
 * It then groups the warning rows by their note index, so each distinct warning text appears once,
 * followed by its lines as ranges from ListLineRanges.
 */
#include <string>
#include <unordered_map>
#include <utility>

#include "batch/batch_plan.h"
#include "batch/batch_plan_steps.h"
#include "platform/code_page.h"

namespace itemsmith {

Utf8Text ListLineNumbers(const std::vector<int>& numbers) {
  static const Utf8Text kSeparator = Utf8Text("、");
  Utf8Text text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += std::to_string(numbers[i]);
  }
  return text;
}

Utf8Text ListLineRanges(const std::vector<int>& numbers) {
  static const Utf8Text kSeparator = Utf8Text("、");
  Utf8Text text;
  for (size_t i = 0; i < numbers.size();) {
    size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (i > 0) text += kSeparator;
    text += std::to_string(numbers[i]);
    if (last > i) text += '-' + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

const Utf8Text& RowStateText(const BatchPlan& plan, const BatchRow& row) {
  static const Utf8Text kOk = Utf8Text("正常");
  // A row marked kOk, or one whose note index lies outside the plan's notes (kNoNote included),
  // reads as normal.
  if (row.state == BatchRowState::kOk || row.note >= plan.notes.size()) return kOk;
  return plan.notes[row.note];
}

Utf8Text BatchNotices(const BatchPlan& plan) {
  Utf8Text text;
  for (const Utf8Text& notice : plan.notices) {
    if (!text.empty()) text += '\n';
    text += notice;
  }
  // Rounds from one form mostly share their warnings: one line per distinct text, in
  // the order first met, with its lines as ranges so a large batch stays readable.
  std::vector<std::pair<const Utf8Text*, std::vector<int>>> groups;
  std::unordered_map<std::uint32_t, size_t> groupOf;
  for (const BatchRow& row : plan.rows) {
    if (row.state != BatchRowState::kWarning || row.note >= plan.notes.size()) continue;
    // NoteTable hands out one index per distinct text, so rows with the same warning text fall
    // into one group. When the key is already present, emplace keeps the group's first position.
    const auto [at, fresh] = groupOf.emplace(row.note, groups.size());
    if (fresh) groups.push_back({&plan.notes[row.note], {}});
    groups[at->second].second.push_back(static_cast<int>(row.lineNumber));
  }
  static const Utf8Text kBefore = Utf8Text("注意：第 ");
  static const Utf8Text kAfter = Utf8Text(" 行的物品，服务器载入时会自行改动——");
  static const Utf8Text kEnd = Utf8Text("。");
  for (const auto& [note, lines] : groups) {
    if (!text.empty()) text += '\n';
    text += kBefore + ListLineRanges(lines) + kAfter + *note + kEnd;
  }
  return text;
}

}  // namespace itemsmith
