/*
 * Builds the batch page's controls and drives its preview. Edits to the lines or the form restart
 * a single-shot debounce timer, whose timeout starts a check pass on a worker through AsyncTasks;
 * the answer comes back to ShowPlan on the GUI thread. Each preview takes a new generation number,
 * and previewStop_ is its stop source, so a late answer is dropped and an outdated worker is asked
 * to stop. The flags written_, writing_, confirming_ and undoing_ and the preview state together
 * decide, in UpdateButtons, which buttons are enabled.
 */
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
#include "ui/form_change_watch.h"
#include "ui/main_window.h"
#include "ui/native_path_text.h"
#include "ui/saved_batch_lines.h"
#include "ui/utf8_text.h"

namespace itemsmith {
namespace {

namespace b = batch_controls;

// Each edit restarts the single-shot debounce, so a preview starts only after a 300 ms pause in
// typing.
constexpr int kDebounceMs = 300;
constexpr int kSaveDelayMs = 500;
// The progress bar runs from 0 to 3000: three stages of 1000 steps each.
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
                     LastWriteLog& log, TargetChecks& checks, NoticeSink& notices,
                     std::string stateFolder)
    : QObject(page),
      form_(form),
      tasks_(tasks),
      writer_(writer),
      log_(log),
      targetChecks_(checks),
      notices_(notices),
      journalFolder_(std::move(stateFolder)),
      savedLines_(std::make_shared<SavedBatchLines>(journalFolder_)) {
  BuildControls(page);
  debounce_ = new QTimer(this);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kDebounceMs);
  saveTimer_ = new QTimer(this);
  saveTimer_->setSingleShot(true);
  saveTimer_->setInterval(kSaveDelayMs);
  // Before the wiring: the lines put back are kept already.
  RestoreLines();
  Wire();
  // The first preview starts at once rather than after the debounce, so the restored lines are
  // previewed at start.
  StartPreview();
}

void BatchPage::Wire() {
  connect(debounce_, &QTimer::timeout, this, &BatchPage::StartPreview);
  connect(saveTimer_, &QTimer::timeout, this, &BatchPage::SaveLinesLater);
  // Each change marks the lines unsaved and restarts the save timer, so the save waits for a 500
  // ms pause. Edited also restarts the preview debounce.
  connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
    linesUnsaved_ = true;
    saveTimer_->start();
    Edited();
  });
  // qobject_cast yields null outside a MainWindow. With the assert compiled out, form watching and
  // the save at close are then simply not wired.
  auto* window = qobject_cast<MainWindow*>(lines_->window());
  Q_ASSERT_X(window, "BatchPage", "not on a page of the main window");
  if (window) {
    WatchFormChanges(*window, this, [this] { Edited(); });
    // Escape or the close box: the lines not saved yet are kept before the window goes.
    connect(window, &MainWindow::closing, this, &BatchPage::SaveLinesNow);
  }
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
  // The band between the table and the entry views stays free: the window's notices
  // show there while this page is open, over no control.
  table_ = Place(new QTableView(page), b::kPreview, 380, 50, 722, 280);
  table_->setModel(rows_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Column 0 is 50 pixels wide, column 3 is 60, and the others are 120; the last column also
  // stretches to fill the table.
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

BatchPage::~BatchPage() {
  CancelPreview();
  SaveLinesNow();
}

void BatchPage::CancelPreview() {
  debounce_->stop();
  previewStop_.request_stop();
}

bool BatchPage::Basis::Matches(const FormValues& other, const std::string& otherLines) const {
  // A null lines pointer never matches, so a cleared Basis never counts as current. The lines are
  // compared by content, not by pointer.
  return lines && *lines == otherLines && form == other;
}

void BatchPage::Edited() {
  // After any edit, the next preview may replace a kept write or undo outcome in the summary.
  keepSummary_ = false;
  ScheduleRefresh();
}

void BatchPage::ScheduleRefresh() {
  debounce_->start();
  UpdateButtons();
}

void BatchPage::UpdateButtons() {
  // The write button stays off while a preview is pending or computing, so a write never starts
  // from a preview older than the lines. The undo button ignores previews.
  const bool previewDue = debounce_->isActive() || previewRunning_;
  writeButton_->setEnabled(!writing_ && !confirming_ && !written_ && !previewDue);
  undoButton_->setEnabled(!writing_ && !confirming_ && !undoing_);
}

Result<std::shared_ptr<const std::string>> BatchPage::CurrentLines() const {
  // Through UTF-8, so a character the code page lacks is refused rather than made "?".
  QString shown = lines_->toPlainText();
  // The box holds LF-only text. Each LF becomes CRLF before decoding, so "a\nb" is compared and
  // written as "a\r\nb".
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

void BatchPage::StartPreview() {
  if (writing_) return;  // the write's end asks for a preview of its own
  debounce_->stop();
  // The previous preview is of no use any more: stop it.
  previewStop_.request_stop();
  // The generation is stepped before any early return. A worker started earlier then carries an
  // older number, and ShowPlan drops its answer even when this call shows no lines or a refusal.
  const std::uint64_t generation = ++generation_;
  previewRunning_ = false;
  if (lines_->document()->isEmpty()) {
    ShowNoLines();
    return;
  }
  // Read on the GUI thread now; the worker touches no control.
  Result<std::shared_ptr<const std::string>> current = CurrentLines();
  Result<FormValues> form = ToWritableFormValues(form_.Snapshot());
  // Because written_ stays set here, UpdateButtons keeps the write button off.
  if (current.ok() && form.ok() && written_ && writtenBasis_.Matches(form.value, *current.value)) {
    UpdateButtons();  // the written rows stay: nothing changed since the write
    Q_EMIT previewShown();
    return;
  }
  written_ = false;
  // A refused lines text or form becomes a plan holding only its status; when both fail, the
  // lines' reason wins. Clearing asked_ leaves shown_ with no basis to compare against.
  if (!current.ok() || !form.ok()) {
    asked_ = {};
    auto refused = std::make_shared<BatchPlan>();
    refused->status = current.ok() ? form.status : current.status;
    ShowPlan(refused, generation);
    return;
  }
  // ShowPlan copies this basis into shown_ only when this generation's answer arrives.
  asked_ = {form.value, current.value};
  previewRunning_ = tasks_.RunThenPost(
      [this, form = std::move(form.value), lines = std::move(current.value)](std::stop_token stop) {
        std::shared_ptr<const BatchPlan> plan;
        // Any std::exception from the check pass, such as std::bad_alloc, becomes a null plan.
        // ShowPlan reports a null plan as out of memory.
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
  UpdateButtons();
  // When no thread could start, no answer will come. previewRunning_ is then false, so the buttons
  // do not wait, and the earlier rows stay shown.
  if (!previewRunning_) Q_EMIT previewShown();
}

void BatchPage::ShowNoLines() {
  written_ = false;
  asked_ = {};
  auto empty = std::make_shared<BatchPlan>();
  empty->status = Status::Fail(ToolError::kNotFound, Utf8Text(kNoLinesToMakeUtf8));
  // This uses the generation already stepped by StartPreview, so the plan passes ShowPlan's check.
  // Its kNotFound status makes ShowRows clear the summary rather than report an error.
  ShowPlan(empty, generation_);
}

void BatchPage::ShowPlan(std::shared_ptr<const BatchPlan> plan, std::uint64_t generation) {
  if (generation != generation_) return;  // an older preview came in late
  previewRunning_ = false;
  if (plan) {
    // shown_ follows only a real plan. On a null plan, the previous rows and their basis stay.
    shown_ = asked_;
    ShowRows(std::move(plan));
  } else {
    SetSummary(Utf8Text("预览失败：内存不足"), true);
  }
  UpdateButtons();
  // Unless an edit has come in meanwhile, the lines as they stand are previewed.
  if (!debounce_->isActive()) Q_EMIT previewShown();
}

void BatchPage::ShowRows(std::shared_ptr<const BatchPlan> plan) {
  plan_ = plan;
  rows_->SetPlan(plan);
  clientText_->clear();
  serverText_->clear();
  // The note is shown in red, with the plan's reason on a second line when the plan failed. It is
  // then cleared, so only one preview shows it.
  if (!previewNote_.empty()) {
    SetSummary(plan->status.ok() ? previewNote_ : previewNote_ + '\n' + plan->status.message(),
               true);
    previewNote_.clear();
  } else if (!writing_ && !keepSummary_) {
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
  // With no plan, or a row the model has no entry for, both texts are cleared.
  if (rows_->RowAt(row) == nullptr || !plan_) {
    clientText_->clear();
    serverText_->clear();
    return;
  }
  // The texts are built from a copy of the preview's own form with this row applied, not from the
  // form as it now stands.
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
  // A file that cannot be opened or decoded leaves the lines box and loadedEncoding_ unchanged;
  // the reason goes to the summary in red.
  if (!file.open(QIODevice::ReadOnly)) {
    SetSummary(ToNativePath(path) + ": 无法打开：" + file.errorString().toStdString(), true);
    return;
  }
  const QByteArray bytes = file.readAll();
  Result<DecodedInput> decoded =
      DecodeInputText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                      form_.Read().settings.inputEncoding, ToNativePath(path));
  if (!decoded.ok()) {
    SetSummary(decoded.status.message() + Utf8Text("。批量行未载入"), true);
    return;
  }
  // The encoding is stored before the text is replaced, because that change schedules the preview
  // whose summary names it.
  loadedEncoding_ = decoded.value.encodingUtf8;
  lines_->setPlainText(FromCodePageLines(decoded.value.text));
}

void BatchPage::SetSummary(const Utf8Text& text, bool failure) {
  // The palette is set on every call, so a later success turns a red summary black again.
  QPalette colours = summary_->palette();
  colours.setColor(QPalette::Text, failure ? Qt::red : Qt::black);
  summary_->setPalette(colours);
  summary_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace itemsmith
