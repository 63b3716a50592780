#include "batch/loader_rows.h"

#include <optional>

#include "validate/client_loader_check.h"

namespace itemsmith {

void LoaderRows::Add(BatchPlan& plan, size_t index, const FormValues& round,
                     std::string_view record, NoteTable& notes) {
  if (!loader_) return;
  const std::optional<ExpectedClientItem> expected = ExpectedClientItemOf(round);
  if (!expected) return;  // its identifier is refused by the other checks
  if (pending_ == 0) firstRow_ = index;
  rowOfItem_.try_emplace(expected->id, index);
  ++pending_;
  const LoaderVerdict verdict = loader_->Add(*expected, record);
  // The loader runs each full run of records at once.
  if (pending_ == ClientLoaderBatch::kItemsPerRun) Judge(plan, verdict, notes);
}

void LoaderRows::Finish(BatchPlan& plan, NoteTable& notes) {
  if (!loader_ || pending_ == 0) return;
  Judge(plan, loader_->Finish(), notes);
}

void LoaderRows::Judge(BatchPlan& plan, const LoaderVerdict& verdict, NoteTable& notes) {
  const size_t first = firstRow_;
  pending_ = 0;
  const auto rows = std::move(rowOfItem_);
  rowOfItem_.clear();
  if (verdict.status.ok()) return;
  const LoaderJudgement judged = JudgeLoaderVerdict(verdict);
  if (judged.refusal.ok()) {
    // Nothing the loader can judge: no loader, a table name Lua cannot take, or a
    // function the tool cannot stand in for (said once).
    if (!judged.notice.empty()) plan.notices.push_back(judged.notice);
    loader_.reset();
    return;
  }
  // A refusal that names no record is the run's: its first row stands for it.
  size_t row = first;
  if (verdict.item) {
    if (const auto found = rows.find(*verdict.item); found != rows.end()) row = found->second;
  }
  if (row < plan.rows.size()) {
    Mark(plan.rows[row], BatchRowState::kInvalid, verdict.status.message(), notes);
  }
}

}  // namespace itemsmith
