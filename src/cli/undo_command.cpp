#include "cli/undo_command.h"

#include <ostream>

#include "cli/command_line.h"
#include "entries/last_write_file.h"
#include "fileutil/target_locks.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

void Print(std::ostream& err, const CodePageText& message) {
  err << "itemsmith: " << CodePageToUtf8(message) << '\n';
}

}  // namespace

void KeepLastWrite(std::string_view stateFolder, const FormValues& values, LastWriteLog& log,
                   std::ostream& err) {
  const std::optional<LastWrite> last = log.Last();
  if (!last || stateFolder.empty()) return;
  const Status kept =
      SaveLastWrite(stateFolder, values.clientFilePath, values.serverFilePath, *last);
  if (!kept.ok()) Print(err, kept.message());
}

int RunUndo(const FormOptions& options, std::string_view stateFolder, std::ostream& err) {
  Result<FormValues> values = FormFromOptions(options);
  if (!values.ok()) {
    Print(err, values.status.message());
    return values.status.code() == ToolError::kNotFound ? kExitRefused : kExitBadUsage;
  }
  const FormValues& form = values.value;
  Result<LastWrite> last = LoadLastWrite(stateFolder, form.clientFilePath, form.serverFilePath);
  if (!last.ok()) {
    Print(err, last.status.message());
    return kExitRefused;
  }
  LastWriteLog log{std::string(stateFolder)};
  log.Record(last.value);
  LockWait wait;
  wait.waiting = [&err](const CodePageText& notice) { Print(err, notice); };
  const Status undone = log.UndoLast(wait);
  // Kept for another try only while the undo could still succeed: when a lock was held.
  if (undone.ok() || log.Last() == std::nullopt) {
    if (Status forgot = ForgetLastWrite(stateFolder, form.clientFilePath, form.serverFilePath);
        !forgot.ok()) {
      Print(err, forgot.message());
    }
  }
  if (!undone.ok()) {
    Print(err, Utf8ToCodePage("未撤销：") + undone.message());
    return kExitRefused;
  }
  Print(err, Utf8ToCodePage(last.value.batch ? "已撤销上次批量写入：" : "已撤销上次写入：") +
                 Utf8ToCodePage("两个文件都已恢复到写入之前的样子"));
  return kExitDone;
}

}  // namespace itemsmith
