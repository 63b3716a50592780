#pragma once

// What the parts of the check pass share among themselves and with nothing else: the
// table of the rows' findings, how a finding is marked, and step 1. Only the batch's
// own files include it; the rest of the tool sees batch_plan.h.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_row.h"
#include "entries/item_id_rule.h"
#include "platform/code_page.h"
#include "platform/text_types.h"

namespace itemsmith {

// "3、7、12": every number, so the user can find each line.
Utf8Text ListLineNumbers(const std::vector<int>& numbers);
// "1-3、7": the numbers in rising order, a run of consecutive ones as its first and last.
Utf8Text ListLineRanges(const std::vector<int>& numbers);

// The distinct texts of the rows' findings: rows of one form mostly share theirs.
class NoteTable {
 public:
  explicit NoteTable(std::vector<Utf8Text>& notes) : notes_(notes) {}
  std::uint32_t Add(Utf8Text text) {
    const auto [at, fresh] = index_.try_emplace(text, static_cast<std::uint32_t>(notes_.size()));
    if (fresh) notes_.push_back(std::move(text));
    return at->second;
  }

 private:
  std::vector<Utf8Text>& notes_;
  std::unordered_map<Utf8Text, std::uint32_t> index_;
};

// A later, more serious finding replaces a lighter one; the first of equal weight stays.
void Mark(BatchRow& row, BatchRowState state, Utf8Text note, NoteTable& notes);

// Step 1: the plan's rows, one per non-blank line of `lineCount`. Answers a refusal of
// the whole batch when the regular expression refuses the pattern: every line would
// then read as "no match", which says nothing of the cause.
Utf8Text MatchLines(BatchPlan& plan, size_t lineCount, const PlanOptions& options,
                    NoteTable& notes);

// Step 2, the rows' identifiers: each must pass CheckItemId (the box's text from
// `shownOrigin`, a stepped one from the row before it), else its row is marked with
// BadItemIdNote() and one refusal lists every such line with the first one's reason.
void CheckRowItemIds(BatchPlan& plan, ItemIdOrigin shownOrigin, std::vector<Utf8Text>& refusals,
                     NoteTable& notes);
const Utf8Text& BadItemIdNote();

}  // namespace itemsmith
