#pragma once

// The second page, "批量生成": the lines box, the preview table and the selected row's
// two texts, the write button with its progress bar and summary, and the undo button.
// The page only shows and hands over: the check pass and the writes are core's batch,
// run off the GUI thread (the preview on a tracked worker, the write and the undo on
// the writer queue, in turn with the insert presses).

#include <QObject>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "validate/target_checks.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QWidget;

namespace itemsmith {

class AsyncTasks;
class BatchRowsModel;
class EntryWriter;
class FormBinder;
class LastWriteLog;

// Object names of the page's controls.
namespace batch_controls {
inline constexpr std::string_view kLines = "批量编辑框";
inline constexpr std::string_view kLoadButton = "批量载入按钮";
inline constexpr std::string_view kPreview = "批量预览表";
inline constexpr std::string_view kClientText = "批量客户端文本";
inline constexpr std::string_view kServerText = "批量服务端文本";
inline constexpr std::string_view kWriteButton = "批量写入按钮";
inline constexpr std::string_view kUndoButton = "批量撤销按钮";
inline constexpr std::string_view kProgress = "批量进度条";
inline constexpr std::string_view kSummary = "批量摘要";
}  // namespace batch_controls

class BatchPage : public QObject {
  Q_OBJECT

 public:
  // Builds the controls on `page`. GUI thread. Everything given must outlive the page;
  // the tasks and the writer must be drained before it is destroyed. A write keeps its
  // journal in `journalFolder` (the user's state folder; none when empty).
  BatchPage(QWidget* page, FormBinder& form, AsyncTasks& tasks, EntryWriter& writer,
            LastWriteLog& log, TargetChecks& checks, std::string journalFolder = {});
  ~BatchPage() override;

  // Stops a running preview (its check pass ends at the next line) and a waiting one;
  // at close, so the workers' join does not wait for it.
  void CancelPreview();

 Q_SIGNALS:
  // The preview of the lines as they stand is shown (none is pending after an edit).
  void previewShown();
  // A write or an undo has finished; its outcome is in the summary.
  void writeDone();

 private:
  // The page's controls, placed and named; the constructor then wires them.
  void BuildControls(QWidget* page);
  void ScheduleRefresh();
  // The lines box in the code page, shared with the preview shown when unchanged.
  // The lines box in the code page, or why it cannot be: a character the code page
  // lacks (pasted or typed), named by line and position.
  Result<std::shared_ptr<const std::string>> CurrentLines() const;
  void StartPreview();
  void ShowPlan(std::shared_ptr<const BatchPlan> plan, std::uint64_t generation);
  void ShowRows(std::shared_ptr<const BatchPlan> plan);
  void ShowSelectedRow();
  void LoadLinesFile();
  void Write();
  void WriteFinished(Result<BatchSummary> result, BatchEnd end);
  void Undo();
  // The writer job of a batch: both files locked, the check pass, then the write.
  Result<BatchSummary> PlanAndWrite(const FormValues& form,
                                    std::shared_ptr<const std::string> lines,
                                    const BatchProgress& report);
  // Shows "另一个程序正在写入 …，等待它完成…" on the page while a write waits for a lock.
  LockWait WaitingShown();
  void SetSummary(const Utf8Text& text, bool failure);

  FormBinder& form_;
  AsyncTasks& tasks_;  // the preview's worker, and every result's way to the GUI thread
  EntryWriter& writer_;
  LastWriteLog& log_;
  TargetChecks& targetChecks_;  // the tool's, shared with its inserts; thread-safe
  const std::string journalFolder_;

  QPlainTextEdit* lines_;
  QTableView* table_;
  BatchRowsModel* rows_;
  QPlainTextEdit* clientText_;
  QPlainTextEdit* serverText_;
  QPushButton* loadButton_;
  QPushButton* writeButton_;
  QPushButton* undoButton_;
  QProgressBar* progress_;
  QPlainTextEdit* summary_;
  QTimer* debounce_;

  std::shared_ptr<const BatchPlan> plan_;  // the last preview shown
  std::uint64_t generation_ = 0;           // of the newest preview asked for
  std::stop_source previewStop_;           // of the newest preview's worker
  bool writing_ = false;
  // The last write's or undo's outcome stays in the summary until the lines are edited:
  // the preview after a write finds its own entries in the files.
  bool keepSummary_ = false;
  // The encoding the last loaded lines file was read in (UTF-8), for the summary.
  std::string loadedEncoding_;
};

}  // namespace itemsmith
