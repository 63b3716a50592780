#pragma once

// The second page, "批量生成": the lines box, the preview table and the selected row's
// two texts, the write button with its progress bar and summary, and the undo button.
// The page only shows and hands over: the check pass and the writes are core's batch,
// run off the GUI thread (the preview on a tracked worker, the write and the undo on
// the writer queue, in turn with the insert presses).
//
// One write per preview: the preview follows every change of the lines and of the form
// (any control of the first page or the settings); the write button waits while a
// preview is due or computing, while a write runs, and after a write until the lines or
// the form change. A write writes the rows shown, or nothing: when the form or the lines
// differ from what the preview was made from, it previews again instead and says so.
// More than one item is written only after a window-modal question naming the count,
// the identifiers and both files. The lines are kept in the user's state folder
// (ui/saved_batch_lines.h) and come back at the next start.

#include <QObject>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "model/form_values.h"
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
class NoticeSink;
class SavedBatchLines;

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
// The question before a write of more than one item, and its two buttons.
inline constexpr std::string_view kConfirmation = "批量写入确认";
inline constexpr std::string_view kConfirmWrite = "批量写入确认写入按钮";
inline constexpr std::string_view kConfirmCancel = "批量写入确认取消按钮";
}  // namespace batch_controls

class BatchPage : public QObject {
  Q_OBJECT

 public:
  // Builds the controls on `page` (a page of the tool's main window) and puts back the
  // lines kept from the last run. GUI thread. Everything given must outlive the page;
  // the tasks and the writer must be drained before it is destroyed. `stateFolder` (the
  // user's state folder, as the file system names it; none when empty) keeps the writes' journals
  // and the lines; `notices` hears of a batch written and of lines that cannot be kept.
  BatchPage(QWidget* page, FormBinder& form, AsyncTasks& tasks, EntryWriter& writer,
            LastWriteLog& log, TargetChecks& checks, NoticeSink& notices,
            std::string stateFolder = {});
  ~BatchPage() override;  // keeps lines not saved yet

  // Stops a running preview (its check pass ends at the next line) and a waiting one;
  // at close, so the workers' join does not wait for it.
  void CancelPreview();

 Q_SIGNALS:
  // The preview of the lines and the form as they stand is shown (none is pending after
  // an edit); after a write, the written rows count as that preview until an edit.
  void previewShown();
  // A write or an undo has finished; its outcome is in the summary.
  void writeDone();

 private:
  // The form and the lines a preview was made from.
  struct Basis {
    FormValues form;
    std::shared_ptr<const std::string> lines;  // null: none (nothing to compare with)
    bool Matches(const FormValues& other, const std::string& otherLines) const;
  };

  // The page's controls, placed and named; the constructor then wires them.
  void BuildControls(QWidget* page);
  void Wire();
  void Edited();  // the lines or the form changed
  void ScheduleRefresh();
  // The write button's and the undo button's state, from the page's.
  void UpdateButtons();
  // The lines box in the code page, or why it cannot be: a character the code page
  // lacks (pasted or typed), named by line and position. Shared with the preview shown
  // when unchanged.
  Result<std::shared_ptr<const std::string>> CurrentLines() const;
  void StartPreview();
  // With the form not read: there is nothing to preview.
  void ShowNoLines();
  void ShowPlan(std::shared_ptr<const BatchPlan> plan, std::uint64_t generation);
  void ShowRows(std::shared_ptr<const BatchPlan> plan);
  void ShowSelectedRow();
  void LoadLinesFile();

  // batch_page_write.cpp: the write, its question, its end, and the undo.
  void Write();
  bool PreviewIsCurrent(const FormValues& form, const std::string& lines) const;
  void PreviewAgainInsteadOfWriting();
  void AskToWrite();
  void WriteConfirmed(const std::shared_ptr<const BatchPlan>& asked);
  void Submit(const FormValues& form, std::shared_ptr<const std::string> lines);
  void WriteFinished(Result<BatchSummary> result, Basis written);
  void Undo();
  // The writer job of a batch: both files locked, the check pass, then the write of
  // the rows `shown`, refused when the check pass makes other rows.
  Result<BatchSummary> PlanAndWrite(const FormValues& form,
                                    std::shared_ptr<const std::string> lines,
                                    const BatchPlan& shown, const BatchProgress& report);
  // Shows "另一个程序正在写入 …，等待它完成…" on the page while a write waits for a lock.
  LockWait WaitingShown();
  void SetSummary(const Utf8Text& text, bool failure);

  // batch_page_lines.cpp: the lines kept between runs.
  void RestoreLines();
  void SaveLinesLater();  // on a worker, the newest text wins
  void SaveLinesNow();    // at close, on the GUI thread

  FormBinder& form_;
  AsyncTasks& tasks_;  // the preview's worker, and every result's way to the GUI thread
  EntryWriter& writer_;
  LastWriteLog& log_;
  TargetChecks& targetChecks_;  // the tool's, shared with its inserts; thread-safe
  NoticeSink& notices_;
  const std::string journalFolder_;
  std::shared_ptr<SavedBatchLines> savedLines_;  // shared with the workers that save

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
  QTimer* saveTimer_;

  std::shared_ptr<const BatchPlan> plan_;  // the last preview shown
  Basis shown_;                            // what plan_ was made from
  Basis asked_;                            // what the newest preview is made from
  std::uint64_t generation_ = 0;           // of the newest preview asked for
  std::stop_source previewStop_;           // of the newest preview's worker
  bool previewRunning_ = false;
  bool confirming_ = false;  // the question before a write is open
  bool writing_ = false;
  bool undoing_ = false;
  // The rows shown are written; they stay shown, and the write button off, while the
  // form and the lines are what the write left.
  bool written_ = false;
  Basis writtenBasis_;
  // The last write's or undo's outcome stays in the summary until the lines or the form
  // are edited: a preview after a refused write or an undo must not hide it.
  bool keepSummary_ = false;
  // Put before the next preview's summary: why it came instead of a write.
  Utf8Text previewNote_;
  // The encoding the last loaded lines file was read in (UTF-8), for the summary.
  std::string loadedEncoding_;
  bool linesUnsaved_ = false;  // edited since the last save was handed on
  bool saveFailed_ = false;    // the last save failed: told once until one succeeds
  std::uint64_t saveSequence_ = 0;
};

}  // namespace itemsmith
