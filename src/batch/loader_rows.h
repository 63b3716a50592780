#pragma once

// A batch's client records run through the client table's own loader, a run of records
// at a time (validate/client_loader_run.h), and the row of a record the loader refuses
// marked as refused.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "batch/batch_plan.h"
#include "batch/batch_plan_steps.h"
#include "validate/client_loader_run.h"

namespace itemsmith {

class LoaderRows {
 public:
  explicit LoaderRows(std::unique_ptr<ClientLoaderBatch> loader) : loader_(std::move(loader)) {}

  // The record of the round of row `index`, as built.
  void Add(BatchPlan& plan, size_t index, const FormValues& round, std::string_view record,
           NoteTable& notes);
  // After the last round: runs what is left.
  void Finish(BatchPlan& plan, NoteTable& notes);

 private:
  void Judge(BatchPlan& plan, const LoaderVerdict& verdict, NoteTable& notes);

  std::unique_ptr<ClientLoaderBatch> loader_;
  std::unordered_map<std::uint32_t, size_t> rowOfItem_;  // the records not run yet
  size_t firstRow_ = 0;                                  // their first row
  size_t pending_ = 0;
};

}  // namespace itemsmith
