#pragma once

// The preview table's rows: a view over one batch plan, so a batch of any size costs
// only the rows on screen.

#include <QAbstractTableModel>
#include <memory>

#include "batch/batch_plan.h"

namespace itemsmith {

class BatchRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // `written`: the plan's rows are in the files now, and their state says so.
  void SetPlan(std::shared_ptr<const BatchPlan> plan, bool written = false);
  bool written() const { return written_; }
  const BatchRow* RowAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::shared_ptr<const BatchPlan> plan_;
  bool written_ = false;
};

}  // namespace itemsmith
