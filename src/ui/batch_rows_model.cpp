/*
 * Serves the preview table from one shared batch plan, keeping only a pointer to it and a written
 * flag and building each cell on request. SetPlan swaps both inside a model reset, so attached
 * views drop their indexes and read the counts again.
 */
#include "ui/batch_rows_model.h"

#include <QBrush>
#include <QColor>

#include "ui/code_page_text.h"

namespace itemsmith {

void BatchRowsModel::SetPlan(std::shared_ptr<const BatchPlan> plan, bool written) {
  beginResetModel();
  plan_ = std::move(plan);
  written_ = written;
  endResetModel();
}

// Returns null when no plan is set or the index is outside the plan; data answers such cells with
// an empty value.
const BatchRow* BatchRowsModel::RowAt(int row) const {
  if (!plan_ || row < 0 || row >= static_cast<int>(plan_->rows.size())) return nullptr;
  return &plan_->rows[static_cast<size_t>(row)];
}

int BatchRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !plan_ ? 0 : static_cast<int>(plan_->rows.size());
}

int BatchRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 6;
}

QVariant BatchRowsModel::data(const QModelIndex& index, int role) const {
  const BatchRow* row = RowAt(index.row());
  if (row == nullptr) return {};
  // In the state column, written rows are all green whatever their preview state; otherwise a
  // warning is amber, ok keeps the default colour and any other state is red.
  if (role == Qt::ForegroundRole && index.column() == 5) {
    if (written_) return QBrush(QColor(0, 120, 0));
    switch (row->state) {
      case BatchRowState::kOk:
        return {};
      case BatchRowState::kWarning:
        return QBrush(QColor(160, 100, 0));
      default:
        return QBrush(Qt::red);
    }
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (index.column() == 0) return row->lineNumber;
  if (index.column() == 5) {
    return written_ ? QString::fromUtf8("已写入")
                    : QString::fromStdString(RowStateText(*plan_, *row));
  }
  const RoundFields fields = RowFields(*plan_, static_cast<size_t>(index.row()));
  switch (index.column()) {
    case 1:
      return FromCodePage(fields.itemId);
    case 2:
      return FromCodePage(fields.modelName);
    case 3:
      return FromCodePage(fields.view);
    case 4:
      return FromCodePage(fields.itemName);
  }
  return {};
}

QVariant BatchRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return {};
  static const char* const kHeaders[] = {"行号", "道具ID", "模型", "View", "名称", "状态"};
  return section >= 0 && section < 6 ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

}  // namespace itemsmith
