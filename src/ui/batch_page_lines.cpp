// The batch page's lines kept between runs: put back at start, saved a moment after
// each edit and at close (ui/saved_batch_lines.h).

#include <QPlainTextEdit>
#include <QTimer>

#include "model/notice_sink.h"
#include "ui/async_tasks.h"
#include "ui/batch_page.h"
#include "ui/saved_batch_lines.h"

namespace itemsmith {

void BatchPage::RestoreLines() {
  // Read before any user input reaches the box, so nothing typed meets the lines put
  // back; showing them costs the GUI thread more than reading them.
  const Result<std::string> kept = savedLines_->Load();
  if (!kept.ok()) {
    notices_.PostNotice(kept.status.message());
    return;
  }
  if (kept.value.empty()) return;
  lines_->setPlainText(QString::fromStdString(kept.value));  // not wired yet: not saved again
}

void BatchPage::SaveLinesLater() {
  if (!linesUnsaved_) return;
  // The text as the box holds it, read here; written on a worker. Of several saves under
  // way the newest is kept, whichever worker finishes last.
  const std::uint64_t sequence = ++saveSequence_;
  const bool started = tasks_.RunThenPost(
      [saved = savedLines_, sequence, text = lines_->toPlainText().toStdString()](std::stop_token) {
        return saved->Save(sequence, text);
      },
      [this](const Status& status) {
        if (!status.ok() && !saveFailed_) notices_.PostNotice(status.message());
        saveFailed_ = !status.ok();
      });
  linesUnsaved_ = !started;
}

void BatchPage::SaveLinesNow() {
  saveTimer_->stop();
  if (!linesUnsaved_) return;
  linesUnsaved_ = false;
  const Status status = savedLines_->Save(++saveSequence_, lines_->toPlainText().toStdString());
  if (!status.ok()) notices_.PostNotice(status.message());
}

}  // namespace itemsmith
