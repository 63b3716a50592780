// The batch page's write: the checks that it writes the rows shown, the question before
// a write of more than one item, the hand-over to the writer queue, its end, and the
// undo.

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "batch/standard_checks.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/not_written.h"
#include "model/notice_sink.h"
#include "platform/code_page.h"
#include "ui/async_tasks.h"
#include "ui/batch_page.h"
#include "ui/batch_rows_model.h"
#include "ui/code_page_text.h"
#include "ui/form_binder.h"
#include "ui/native_path_text.h"
#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

namespace b = batch_controls;

constexpr int kProgressSteps = 1000;  // per stage; three stages

// The rows a write's check pass made are the rows shown: the same count and the same
// identifiers, and the preview let them be written.
bool SameRows(const BatchPlan& shown, const BatchPlan& planned) {
  if (!shown.status.ok() || shown.rows.size() != planned.rows.size()) return false;
  if (planned.rows.empty()) return true;
  const size_t last = planned.rows.size() - 1;
  return RowFields(shown, 0).itemId == RowFields(planned, 0).itemId &&
         RowFields(shown, last).itemId == RowFields(planned, last).itemId;
}

Utf8Text ItemIdRange(const BatchPlan& plan) {
  const Utf8Text first = CodePageToUtf8(RowFields(plan, 0).itemId);
  const Utf8Text last = CodePageToUtf8(RowFields(plan, plan.rows.size() - 1).itemId);
  return first == last ? first : first + Utf8Text(" 至 ") + last;
}

QString QuestionText(const BatchPlan& plan) {
  return QString::fromUtf8(
             "将写入 %1 个道具，道具ID %2。\n客户端文件：%3\n服务端文件：%4\n确定写入吗？")
      .arg(plan.rows.size())
      .arg(QString::fromStdString(ItemIdRange(plan)), FromNativePath(plan.form.clientFilePath),
           FromNativePath(plan.form.serverFilePath));
}

}  // namespace

void BatchPage::Write() {
  if (writing_ || confirming_ || written_) return;  // one write per preview
  const Result<FormValues> writable = ToWritableFormValues(form_.Snapshot());
  const Result<std::shared_ptr<const std::string>> current = CurrentLines();
  if (!writable.ok() || !current.ok()) {
    SetSummary((writable.ok() ? current.status : writable.status).message() +
                   NotWrittenText(NotWritten::kBatchLine),
               true);
    return;
  }
  if (PredictBatchEnd(writable.value, *current.value).rounds == 0) {
    SetSummary(Utf8Text(kNoLinesToMakeUtf8), true);
    return;
  }
  if (!PreviewIsCurrent(writable.value, *current.value)) {
    PreviewAgainInsteadOfWriting();
  } else if (plan_->status.ok() && plan_->rows.size() > 1) {
    AskToWrite();
  } else {
    Submit(writable.value, current.value);
  }
}

bool BatchPage::PreviewIsCurrent(const FormValues& form, const std::string& lines) const {
  return plan_ && !previewRunning_ && !debounce_->isActive() && shown_.Matches(form, lines);
}

void BatchPage::PreviewAgainInsteadOfWriting() {
  static const Utf8Text kNote =
      "预览不是第一页和批量行现在的内容：已重新预览，未写入任何内容。"
      "请核对新的预览后再按“批量写入”";
  previewNote_ = kNote;
  SetSummary(kNote, true);
  notices_.PostNotice(kNote);
  StartPreview();
}

void BatchPage::AskToWrite() {
  confirming_ = true;
  UpdateButtons();
  const std::shared_ptr<const BatchPlan> asked = plan_;
  // Modal for the window alone, and answered through a signal: nothing waits for it.
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromUtf8("批量写入"),
                              QuestionText(*asked), QMessageBox::NoButton, lines_->window());
  box->setObjectName(Utf8(b::kConfirmation));
  QPushButton* write = box->addButton(QString::fromUtf8("写入"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QString::fromUtf8("取消"), QMessageBox::RejectRole);
  write->setObjectName(Utf8(b::kConfirmWrite));
  cancel->setObjectName(Utf8(b::kConfirmCancel));
  box->setDefaultButton(write);
  box->setEscapeButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QDialog::finished, this, [this, box, write, asked] {
    confirming_ = false;
    if (box->clickedButton() == write) {
      WriteConfirmed(asked);
      return;
    }
    SetSummary(Utf8Text("批量写入已取消，未写入任何内容"), false);
    UpdateButtons();
  });
  box->open();
}

void BatchPage::WriteConfirmed(const std::shared_ptr<const BatchPlan>& asked) {
  // The form may have changed while the question was open (a load, a press's step).
  const Result<FormValues> writable = ToWritableFormValues(form_.Snapshot());
  const Result<std::shared_ptr<const std::string>> current = CurrentLines();
  if (asked != plan_ || !writable.ok() || !current.ok() ||
      !PreviewIsCurrent(writable.value, *current.value)) {
    PreviewAgainInsteadOfWriting();
    return;
  }
  Submit(writable.value, current.value);
}

void BatchPage::Submit(const FormValues& form, std::shared_ptr<const std::string> lines) {
  const BatchEnd end = PredictBatchEnd(form, *lines);
  const FieldUpdates after = BatchEndUpdates(form, end);
  const FieldUpdates before = FormBeforeBatch(form, end);
  // What the page shows once the rows are written: the form as the write leaves it.
  Basis written{form, lines};
  if (end.matched) ApplyFieldUpdates(after, written.form);
  writing_ = true;
  // No preview of the files half written; the write's end asks for one.
  CancelPreview();
  ++generation_;
  previewRunning_ = false;
  // The first page shows at once what the presses would leave, so a press made while
  // the batch is written steps on from its last identifier and lands after it.
  if (end.matched) form_.Show(after);
  UpdateButtons();
  progress_->setValue(0);
  SetSummary(Utf8Text("正在写入 ") + std::to_string(end.rounds) + Utf8Text(" 条…"), false);
  const auto report = [this](BatchStage stage, std::uint64_t done, std::uint64_t total) {
    const int value = static_cast<int>(stage) * kProgressSteps +
                      static_cast<int>(total == 0 ? kProgressSteps : done * kProgressSteps / total);
    tasks_.Post([this, value] { progress_->setValue(value); });
  };
  const bool queued = writer_.SubmitJob(
      [this, form, lines, shown = plan_, after, before, report, end, written = std::move(written)] {
        Result<BatchSummary> result = PlanAndWrite(form, lines, *shown, report);
        tasks_.Post([this, result = std::move(result), end, after, before, written] {
          if (!result.ok() && end.matched && ShowsFieldUpdates(form_.Read(), after)) {
            form_.Show(before);  // nothing written: the page as before
          }
          WriteFinished(std::move(result), written);
        });
      });
  if (!queued) {
    if (end.matched) form_.Show(before);
    WriteFinished(Status::Fail(ToolError::kTooLarge,
                               Utf8Text("写入队列已满，未写入：请等待正在进行的写入完成")),
                  {});
  }
}

void BatchPage::WriteFinished(Result<BatchSummary> result, Basis written) {
  writing_ = false;
  if (result.ok()) {
    progress_->setValue(progress_->maximum());
    SetSummary(SummaryText(result.value), false);
    // The rows shown are in the files now; they stay shown until an edit.
    written_ = true;
    writtenBasis_ = std::move(written);
    rows_->SetPlan(plan_, true);
    static const Utf8Text kDone = "批量写入完成：";
    Utf8Text notice = kDone + std::to_string(result.value.written) + " 条，道具ID " +
                      CodePageToUtf8(result.value.firstItemId);
    if (result.value.lastItemId != result.value.firstItemId) {
      notice += " 至 " + CodePageToUtf8(result.value.lastItemId);
    }
    notices_.PostNotice(notice);
  } else {
    progress_->setValue(0);
    SetSummary(result.status.message(), true);
    // The summary holds every reason; the notice says the write ended and why, first.
    const Utf8Text& why = result.status.message();
    notices_.PostNotice("批量写入未完成：" + why.substr(0, why.find('\n')));
  }
  keepSummary_ = true;
  // The files changed: a refused batch may show other findings now. Written rows stay.
  ScheduleRefresh();
  Q_EMIT writeDone();
}

void BatchPage::Undo() {
  undoing_ = true;
  UpdateButtons();
  // In turn with the writes, so it takes back the write before it and nothing queued.
  const bool queued = writer_.SubmitJob([this] {
    LockWait wait = WaitingShown();
    wait.notDoneUtf8 = "本次未撤销";
    Status status = log_.UndoLast(wait);
    tasks_.Post([this, status = std::move(status)] {
      undoing_ = false;
      if (status.ok()) {
        SetSummary(Utf8Text("已撤销上次写入：两个文件都已恢复到写入之前的大小"), false);
        written_ = false;  // the rows shown are no longer in the files
      } else {
        SetSummary(Utf8Text("未撤销：") + status.message(), true);
      }
      keepSummary_ = true;
      ScheduleRefresh();
      Q_EMIT writeDone();
    });
  });
  if (!queued) {
    undoing_ = false;
    UpdateButtons();
    SetSummary(Utf8Text("写入队列已满，未撤销：请稍后再试"), true);
  }
}

Result<BatchSummary> BatchPage::PlanAndWrite(const FormValues& form,
                                             std::shared_ptr<const std::string> lines,
                                             const BatchPlan& shown, const BatchProgress& report) {
  try {
    PlanOptions options;
    options.progress = report;
    // Both files stay locked from the check pass to the last byte.
    const Result<TargetLocks> locks =
        TargetLocks::Take({form.clientFilePath, form.serverFilePath}, WaitingShown());
    if (!locks.ok()) return locks.status;
    const BatchPlan plan = PlanBatch(form, lines, StandardBatchChecks(targetChecks_), options);
    // A refused check pass wrote nothing; a failed write says itself what remains.
    if (!plan.status.ok()) {
      return Status(plan.status.code(),
                    plan.status.message() + NotWrittenText(NotWritten::kBatchLine));
    }
    // The files changed since the preview so that rows it refused pass now: those rows
    // were never offered for writing.
    if (!SameRows(shown, plan)) {
      return Status::Fail(ToolError::kInvalidInput,
                          Utf8Text("目标文件在预览之后有改动，预览已过期：请核对新的预览") +
                              NotWrittenText(NotWritten::kBatchLine));
    }
    return WriteBatch(plan, report, {}, &log_, journalFolder_, &locks.value);
  } catch (const std::exception&) {
    return Status::Fail(ToolError::kTooLarge, Utf8Text("内存不足，未写入任何内容"));
  }
}

LockWait BatchPage::WaitingShown() {
  LockWait wait;
  wait.waiting = [this](const Utf8Text& notice) {
    tasks_.Post([this, notice] { SetSummary(notice, false); });
  };
  return wait;
}

}  // namespace itemsmith
