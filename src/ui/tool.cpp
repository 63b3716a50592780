#include "ui/tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "config/configuration.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/not_written.h"
#include "entries/written_pair.h"
#include "extract/sample_extraction.h"
#include "model/control_names.h"
#include "model/field_updates.h"
#include "platform/code_page.h"
#include "tool/checked_insert.h"
#include "tool/startup.h"
#include "ui/async_tasks.h"
#include "ui/batch_page.h"
#include "ui/form_binder.h"
#include "ui/main_window.h"
#include "ui/notice_bubble.h"
#include "ui/open_target_files.h"
#include "ui/tab_control.h"
#include "ui/window_notices.h"
#include "validate/target_checks.h"

namespace itemsmith {

Tool::Tool(std::string programFolder, std::string stateFolder)
    : programFolder_(std::move(programFolder)),
      stateFolder_(std::move(stateFolder)),
      window_(std::make_unique<MainWindow>()),
      tasks_(std::make_unique<AsyncTasks>()),
      notices_(std::make_unique<WindowNotices>(*window_, *tasks_)),
      binder_(std::make_unique<FormBinder>(*window_)),
      log_(std::make_unique<LastWriteLog>(stateFolder_)),
      checks_(std::make_unique<TargetChecks>()),
      writer_(std::make_unique<EntryWriter>(*notices_, log_.get(), stateFolder_)) {
  // Whichever page asked for it, an undo ends in a notice on the GUI thread.
  log_->SetUndoListener([this](const Status& status, const std::optional<LastWrite>& write) {
    tasks_->Post([this, status, write] { Undone(status, write); });
  });
  // The second page is hidden at start: it is built once the first paint is done.
  QObject::connect(window_.get(), &MainWindow::completingStart, window_.get(),
                   [this] { BuildBatchPage(); });
  Wire();
}

BatchPage& Tool::batchPage() {
  window_->CompleteStart();
  return *batchPage_;
}

void Tool::BuildBatchPage() {
  QWidget* page = window_->tabControl()->page(1);
  // Built hidden, so that showing the page shows its controls, whenever that is.
  const bool shown = page->isVisible();
  page->hide();
  batchPage_ = std::make_unique<BatchPage>(page, *binder_, *tasks_, *writer_, *log_, *checks_,
                                           *notices_, stateFolder_);
  page->setVisible(shown);
}

Tool::~Tool() { Shutdown(); }

void Tool::Start() {
  window_->show();
  window_->activateWindow();  // without a window manager nothing else gives it the focus
  // Still inside the same GUI-thread turn as show(): no user event can come first.
  const Startup startup = PrepareStartup(binder_->Read(), programFolder_, stateFolder_);
  for (const Utf8Text& notice : startup.notices) notices_->PostNotice(notice);
  window_->tabControl()->SetCurrentPage(0);
  binder_->Show(startup.updates);
  binder_->ShowMainTypes();
}

void Tool::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  notices_->Close();
  // A preview of many lines would hold up the join. The page exists only once start-up
  // was completed; a tool closed before its first paint has none.
  if (batchPage_) batchPage_->CancelPreview();
  tasks_->StopAll();
  writer_->Drain();  // the writer only posts notices, which never wait
  window_->close();
}

void Tool::Insert() {
  // A press starts a new set of notices: the bubble then shows this press's only.
  window_->noticeBubble()->Dismiss();
  Result<FormValues> values = ToWritableFormValues(binder_->Snapshot());
  if (!values.ok()) {
    notices_->PostNotice(NotWrittenText(NotWritten::kEntry) + values.status.message());
    return;
  }
  // Once written, the press says so: the newest notice, on top of any the write posted.
  const auto written = [this](const CodePageText& itemId, const LastWrite& write) {
    notices_->PostNotice(WrittenPairText(itemId, write, ReasonPlace::kBelow));
  };
  binder_->Show(PressInsert(values.value, *writer_, *checks_, *notices_, written));
}

void Tool::Undone(const Status& status, const std::optional<LastWrite>& write) {
  static const Utf8Text kNotUndone = "未撤销：";
  static const Utf8Text kUndone = "已撤销上次写入：两个文件都已恢复到写入之前的大小";
  static const Utf8Text kItemIdBack = "；道具ID 恢复为 ";
  if (!status.ok()) {
    notices_->PostNotice(kNotUndone + status.message());
    return;
  }
  Utf8Text text = kUndone;
  // Only while the box still shows what the write left there: an identifier the user
  // has typed since stays.
  if (write && write->itemIdBefore != write->itemIdAfter) {
    FieldUpdates after;
    after.texts.emplace_back(&FormValues::itemId, write->itemIdAfter);
    if (ShowsFieldUpdates(binder_->Read(), after)) {
      FieldUpdates before;
      before.texts.emplace_back(&FormValues::itemId, write->itemIdBefore);
      binder_->Show(before);
      text += kItemIdBack + CodePageToUtf8(write->itemIdBefore);
    }
  }
  notices_->PostNotice(text);
}

void Tool::Save() {
  // The values of the moment of the press, converted and written on a worker.
  tasks_->RunThenPost(
      [snapshot = binder_->Snapshot(), path = ConfigurationPath(programFolder_)](std::stop_token) {
        Result<FormValues> values = ToWritableFormValues(snapshot);
        if (!values.ok())
          return Status(values.status.code(), "配置未保存：" + values.status.message());
        return SaveConfiguration(values.value, path);
      },
      [this, path = ConfigurationPath(programFolder_)](const Status& saved) {
        static const Utf8Text kSaved = "已保存配置：";
        notices_->PostNotice(saved.ok() ? kSaved + path : saved.message());
      });
}

void Tool::Load() {
  struct Loaded {
    Status status;
    ShownUpdates updates;
    std::vector<Utf8Text> notices;  // stored choices the tool does not know
  };
  // Read and converted on a worker; shown in one GUI-thread turn. No configuration saved
  // yet is refused: loading nothing would empty every box of the form.
  const std::string path = ConfigurationPath(programFolder_);
  tasks_->RunThenPost(
      [path](std::stop_token) {
        Result<FieldUpdates> loaded = LoadConfiguration(path, /*mustExist=*/true);
        if (!loaded.ok()) return Loaded{loaded.status, {}, {}};
        return Loaded{Status::Ok(), ToShownUpdates(loaded.value), loaded.value.notices};
      },
      [this, path](const Loaded& loaded) {
        static const Utf8Text kLoaded = "已载入配置：";
        if (!loaded.status.ok()) {
          notices_->PostNotice(loaded.status.message());
          return;
        }
        binder_->Show(loaded.updates);
        for (const Utf8Text& notice : loaded.notices) notices_->PostNotice(notice);
        notices_->PostNotice(kLoaded + path);
      });
}

void Tool::Wire() {
  namespace c = controls;
  MainWindow& w = *window_;
  // Only the user's signals: clicked and activated never fire for changes made by code.
  const auto onClick = [&w](std::string_view name, auto action) {
    QObject::connect(w.ControlAs<QAbstractButton>(name), &QAbstractButton::clicked, &w, action);
  };
  onClick(c::kAlwaysOnTop, [this, &w] {
    w.SetAlwaysOnTop(w.ControlAs<QCheckBox>(c::kAlwaysOnTop)->checkState() == Qt::Checked);
  });
  onClick(c::kOpenFilesButton, [this] { OpenTargetFiles(binder_->Read(), *notices_); });
  onClick(c::kInsertButton, [this] { Insert(); });
  onClick(c::kLoadButton, [this] { Load(); });
  onClick(c::kSaveButton, [this] { Save(); });
  onClick(c::kExtractButton, [this] {
    const Extraction extraction = ExtractFromSample(binder_->Read());
    if (!extraction.notice.empty()) notices_->PostNotice(extraction.notice);
    binder_->Show(extraction.updates);
  });
  // Both dependent lists are refilled right here, so no user event falls in between.
  QObject::connect(w.ControlAs<QComboBox>(c::kMainType), &QComboBox::activated, &w,
                   [this] { binder_->ShowListsForMainType(); });
}

}  // namespace itemsmith
