#include "ui/batch_page.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <exception>

#include "batch/standard_checks.h"
#include "entries/client_entry.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/not_written.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/input_text.h"
#include "ui/async_tasks.h"
#include "ui/batch_rows_model.h"
#include "ui/code_page_text.h"
#include "ui/form_binder.h"
#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

namespace b = batch_controls;

constexpr int kDebounceMs = 300;
constexpr int kProgressSteps = 1000;  // per stage; three stages

template <typename Widget>
Widget* Place(Widget* widget, std::string_view name, int left, int top, int width, int height) {
  widget->setObjectName(Utf8(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QPlainTextEdit* ReadOnlyText(QWidget* page) {
  auto* box = new QPlainTextEdit(page);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  return box;
}

QPushButton* Button(const char* caption, QWidget* page) {
  auto* button = new QPushButton(QString::fromUtf8(caption), page);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

BatchPage::BatchPage(QWidget* page, FormBinder& form, AsyncTasks& tasks, EntryWriter& writer,
                     LastWriteLog& log, TargetChecks& checks, std::string journalFolder)
    : QObject(page),
      form_(form),
      tasks_(tasks),
      writer_(writer),
      log_(log),
      targetChecks_(checks),
      journalFolder_(std::move(journalFolder)) {
  BuildControls(page);

  debounce_ = new QTimer(this);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kDebounceMs);
  connect(debounce_, &QTimer::timeout, this, &BatchPage::StartPreview);
  connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
    keepSummary_ = false;
    ScheduleRefresh();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &BatchPage::ShowSelectedRow);
  connect(loadButton_, &QPushButton::clicked, this, &BatchPage::LoadLinesFile);
  connect(writeButton_, &QPushButton::clicked, this, &BatchPage::Write);
  connect(undoButton_, &QPushButton::clicked, this, &BatchPage::Undo);
}

void BatchPage::BuildControls(QWidget* page) {
  auto* hint = new QLabel(
      QString::fromUtf8(
          "每行一个道具，按第一页的正则表达式拆分（如 White_Rabbit--1656--[时装]小白兔）"),
      page);
  hint->setGeometry(10, 28, 700, 20);
  lines_ = Place(new QPlainTextEdit(page), b::kLines, 10, 50, 360, 548);
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setTabChangesFocus(true);

  loadButton_ = Place(Button("从文件载入…", page), b::kLoadButton, 10, 606, 112, 28);
  writeButton_ = Place(Button("批量写入", page), b::kWriteButton, 134, 606, 112, 28);
  undoButton_ = Place(Button("撤销上次写入", page), b::kUndoButton, 258, 606, 112, 28);
  progress_ = Place(new QProgressBar(page), b::kProgress, 10, 642, 360, 18);
  progress_->setRange(0, 3 * kProgressSteps);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  summary_ = Place(ReadOnlyText(page), b::kSummary, 10, 666, 1092, 40);
  summary_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  rows_ = new BatchRowsModel(this);
  table_ = Place(new QTableView(page), b::kPreview, 380, 50, 722, 330);
  table_->setModel(rows_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  for (int column = 0; column < 5; ++column) {
    table_->setColumnWidth(column, column == 0 ? 50 : column == 3 ? 60 : 120);
  }

  auto* clientLabel = new QLabel(QString::fromUtf8("客户端记录"), page);
  clientLabel->setGeometry(380, 386, 200, 18);
  auto* serverLabel = new QLabel(QString::fromUtf8("服务端条目"), page);
  serverLabel->setGeometry(745, 386, 200, 18);
  clientText_ = Place(ReadOnlyText(page), b::kClientText, 380, 406, 357, 254);
  serverText_ = Place(ReadOnlyText(page), b::kServerText, 745, 406, 357, 254);
}

BatchPage::~BatchPage() { CancelPreview(); }

void BatchPage::CancelPreview() {
  debounce_->stop();
  previewStop_.request_stop();
}

Result<std::shared_ptr<const std::string>> BatchPage::CurrentLines() const {
  // Through UTF-8, so a character the code page lacks is refused rather than made "?".
  QString shown = lines_->toPlainText();
  shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray utf8 = shown.toUtf8();
  Result<DecodedInput> decoded =
      DecodeInputText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                      InputEncoding::kUtf8, "批量行");
  if (!decoded.ok()) return decoded.status;
  std::string text = std::move(decoded.value.text);
  // The preview shown holds this text already when it is unchanged: share it.
  if (plan_ && plan_->lines && *plan_->lines == text) return plan_->lines;
  return std::make_shared<const std::string>(std::move(text));
}

void BatchPage::ScheduleRefresh() { debounce_->start(); }

void BatchPage::StartPreview() {
  // The previous preview is of no use any more: stop it.
  previewStop_.request_stop();
  const std::uint64_t generation = ++generation_;
  // Read on the GUI thread now; the worker touches no control.
  Result<std::shared_ptr<const std::string>> current = CurrentLines();
  Result<FormValues> form = ToWritableFormValues(form_.Snapshot());
  if (!current.ok() || !form.ok()) {
    auto refused = std::make_shared<BatchPlan>();
    refused->status = current.ok() ? form.status : current.status;
    ShowPlan(refused, generation);
    return;
  }
  const bool started = tasks_.RunThenPost(
      [this, form = std::move(form.value), lines = std::move(current.value)](std::stop_token stop) {
        std::shared_ptr<const BatchPlan> plan;
        try {
          PlanOptions options;
          options.cancel = stop;
          plan = std::make_shared<const BatchPlan>(
              PlanBatch(form, lines, PreviewBatchChecks(targetChecks_), options));
        } catch (const std::exception&) {
          plan.reset();
        }
        return plan;
      },
      [this, generation](std::shared_ptr<const BatchPlan> plan) { ShowPlan(plan, generation); },
      &previewStop_);
  if (!started && !debounce_->isActive()) Q_EMIT previewShown();
}

void BatchPage::ShowPlan(std::shared_ptr<const BatchPlan> plan, std::uint64_t generation) {
  if (generation != generation_) return;  // an older preview came in late
  if (plan) {
    ShowRows(std::move(plan));
  } else {
    SetSummary(Utf8Text("预览失败：内存不足"), true);
  }
  // Unless an edit has come in meanwhile, the lines as they stand are previewed.
  if (!debounce_->isActive()) Q_EMIT previewShown();
}

void BatchPage::ShowRows(std::shared_ptr<const BatchPlan> plan) {
  plan_ = plan;
  rows_->SetPlan(plan);
  clientText_->clear();
  serverText_->clear();
  if (!writing_ && !keepSummary_) {
    if (plan->rows.empty() && plan->status.code() == make_error_code(ToolError::kNotFound)) {
      summary_->clear();  // no lines yet: nothing to tell (a refused pattern or size is told)
    } else if (plan->status.ok()) {
      Utf8Text text = std::to_string(plan->rows.size()) + " 行检查通过，可以写入";
      if (!loadedEncoding_.empty()) {
        text += Utf8Text("（载入的文件按 " + loadedEncoding_ + " 读取）");
      }
      if (const Utf8Text notices = BatchNotices(*plan); !notices.empty()) {
        text += '\n' + notices;
      }
      SetSummary(text, false);
    } else {
      SetSummary(plan->status.message(), true);
    }
  }
  if (!plan->rows.empty()) table_->selectRow(0);
}

void BatchPage::ShowSelectedRow() {
  const int row = table_->currentIndex().row();
  if (rows_->RowAt(row) == nullptr || !plan_) {
    clientText_->clear();
    serverText_->clear();
    return;
  }
  FormValues round = plan_->form;
  ApplyRound(*plan_, static_cast<size_t>(row), round);
  clientText_->setPlainText(FromCodePageLines(BuildClientEntry(round)));
  serverText_->setPlainText(FromCodePageLines(BuildServerEntry(round)));
}

void BatchPage::LoadLinesFile() {
  const QString path = QFileDialog::getOpenFileName(
      lines_->window(), QString::fromUtf8("载入批量行（GBK 或 UTF-8 文本）"), QString(),
      QString::fromUtf8("文本文件 (*.txt);;所有文件 (*)"));
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    SetSummary(
        QFile::encodeName(path).toStdString() + ": 无法打开：" + file.errorString().toStdString(),
        true);
    return;
  }
  const QByteArray bytes = file.readAll();
  Result<DecodedInput> decoded =
      DecodeInputText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                      form_.Read().settings.inputEncoding, QFile::encodeName(path).toStdString());
  if (!decoded.ok()) {
    SetSummary(decoded.status.message() + Utf8Text("。批量行未载入"), true);
    return;
  }
  loadedEncoding_ = decoded.value.encodingUtf8;
  lines_->setPlainText(FromCodePageLines(decoded.value.text));
}

void BatchPage::Write() {
  if (writing_) return;
  const Result<FormValues> writable = ToWritableFormValues(form_.Snapshot());
  const Result<std::shared_ptr<const std::string>> current = CurrentLines();
  if (!writable.ok() || !current.ok()) {
    SetSummary((writable.ok() ? current.status : writable.status).message() +
                   NotWrittenText(NotWritten::kBatchLine),
               true);
    return;
  }
  const FormValues& form = writable.value;
  const std::shared_ptr<const std::string>& lines = current.value;
  const BatchEnd end = PredictBatchEnd(form, *lines);
  if (end.rounds == 0) {
    SetSummary(Utf8Text(kNoLinesToMakeUtf8), true);
    return;
  }
  const FieldUpdates after = BatchEndUpdates(form, end);
  const FieldUpdates before = FormBeforeBatch(form, end);
  // The first page shows at once what the presses would leave, so a press made while
  // the batch is written steps on from its last identifier and lands after it.
  if (end.matched) form_.Show(after);

  writing_ = true;
  writeButton_->setEnabled(false);
  undoButton_->setEnabled(false);
  progress_->setValue(0);
  SetSummary(Utf8Text("正在写入 ") + std::to_string(end.rounds) + Utf8Text(" 条…"), false);
  const auto report = [this](BatchStage stage, std::uint64_t done, std::uint64_t total) {
    const int value = static_cast<int>(stage) * kProgressSteps +
                      static_cast<int>(total == 0 ? kProgressSteps : done * kProgressSteps / total);
    tasks_.Post([this, value] { progress_->setValue(value); });
  };
  const bool queued = writer_.SubmitJob([this, form, lines, end, after, before, report] {
    Result<BatchSummary> result = PlanAndWrite(form, lines, report);
    tasks_.Post([this, result = std::move(result), end, after, before] {
      if (!result.ok() && end.matched && ShowsFieldUpdates(form_.Read(), after)) {
        form_.Show(before);  // nothing written: the page as before
      }
      WriteFinished(std::move(result), end);
    });
  });
  if (!queued) {
    if (end.matched) form_.Show(before);
    WriteFinished(Status::Fail(ToolError::kTooLarge,
                               Utf8Text("写入队列已满，未写入：请等待正在进行的写入完成")),
                  end);
  }
}

void BatchPage::WriteFinished(Result<BatchSummary> result, BatchEnd) {
  writing_ = false;
  writeButton_->setEnabled(true);
  undoButton_->setEnabled(true);
  if (result.ok()) {
    progress_->setValue(progress_->maximum());
    SetSummary(SummaryText(result.value), false);
  } else {
    progress_->setValue(0);
    SetSummary(result.status.message(), true);
  }
  keepSummary_ = true;
  ScheduleRefresh();  // the files changed: duplicates may show now
  Q_EMIT writeDone();
}

void BatchPage::Undo() {
  undoButton_->setEnabled(false);
  // In turn with the writes, so it takes back the write before it and nothing queued.
  const bool queued = writer_.SubmitJob([this] {
    LockWait wait = WaitingShown();
    wait.notDoneUtf8 = "本次未撤销";
    Status status = log_.UndoLast(wait);
    tasks_.Post([this, status = std::move(status)] {
      undoButton_->setEnabled(!writing_);
      if (status.ok()) {
        SetSummary(Utf8Text("已撤销上次写入：两个文件都已恢复到写入之前的大小"), false);
      } else {
        SetSummary(Utf8Text("未撤销：") + status.message(), true);
      }
      keepSummary_ = true;
      ScheduleRefresh();
      Q_EMIT writeDone();
    });
  });
  if (!queued) {
    undoButton_->setEnabled(true);
    SetSummary(Utf8Text("写入队列已满，未撤销：请稍后再试"), true);
  }
}

Result<BatchSummary> BatchPage::PlanAndWrite(const FormValues& form,
                                             std::shared_ptr<const std::string> lines,
                                             const BatchProgress& report) {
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

void BatchPage::SetSummary(const Utf8Text& text, bool failure) {
  QPalette colours = summary_->palette();
  colours.setColor(QPalette::Text, failure ? Qt::red : Qt::black);
  summary_->setPalette(colours);
  summary_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace itemsmith
