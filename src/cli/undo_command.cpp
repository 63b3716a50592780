/*
 * Implements `itemsmith undo` and keeps each write so it can be undone. UndoCommand binds the
 * subcommand's options, and Run completes them with the window's configuration and any given
 * paths. RunUndo loads the form, reads the write kept for that client and server pair from the
 * journal folder, records it in a fresh LastWriteLog and undoes it there.
 */
#include "cli/undo_command.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/command_form.h"
#include "cli/command_line.h"
#include "entries/last_write_file.h"
#include "fileutil/target_locks.h"
#include "platform/code_page.h"

namespace itemsmith {
void KeepLastWrite(NativePathView stateFolder, const FormValues& values, LastWriteLog& log,
                   std::ostream& err) {
  const std::optional<LastWrite> last = log.Last();
  // Nothing is kept when the log recorded no write or when no state folder was given.
  if (!last || stateFolder.empty()) return;
  const Status kept =
      SaveLastWrite(stateFolder, values.clientFilePath, values.serverFilePath, *last);
  if (!kept.ok()) PrintCommandMessage(err, kept.message());
}

int RunUndo(const FormOptions& options, NativePathView stateFolder, std::ostream& err) {
  FormValues form;
  if (int code = LoadCommandForm(options, form, err); code != kExitDone) return code;
  const NativePath folder = JournalFolderFor(stateFolder, options);
  Result<LastWrite> last = LoadLastWrite(folder, form.clientFilePath, form.serverFilePath);
  if (!last.ok()) {
    PrintCommandMessage(err, last.status.message());
    return kExitRefused;
  }
  LastWriteLog log{folder};
  // The fresh log holds only the loaded write, so UndoLast can take back only that one.
  log.Record(last.value);
  LockWait wait;
  wait.waiting = [&err](const Utf8Text& notice) { PrintCommandMessage(err, notice); };
  const Status undone = log.UndoLast(wait);
  // Kept for another try only while the undo could still succeed: when a lock was held.
  if (undone.ok() || log.Last() == std::nullopt) {
    // A failure to forget is only printed; the exit status still follows the undo's own result.
    if (Status forgot = ForgetLastWrite(folder, form.clientFilePath, form.serverFilePath);
        !forgot.ok()) {
      PrintCommandMessage(err, forgot.message());
    }
  }
  if (!undone.ok()) {
    PrintCommandMessage(err, Utf8Text("未撤销：") + undone.message());
    return kExitRefused;
  }
  PrintCommandMessage(err,
                      Utf8Text(last.value.batch ? "已撤销上次批量写入：" : "已撤销上次写入：") +
                          Utf8Text("两个文件都已恢复到写入之前的样子"));
  return kExitDone;
}

UndoCommand::UndoCommand(CLI::App& app) {
  command = app.add_subcommand(
      "undo",
      "take back the last batch or insert the command line wrote to the two files (once, while "
      "both still end as it left them), as the window's \"撤销上次写入\"");
  command->add_option("--config", options.configPath,
                      "configuration naming the two files (default: the window's)");
  server = command->add_option("--server", serverPath, "server item database");
  client = command->add_option("--client", clientPath, "client item table");
}

int UndoCommand::Run(std::ostream& err, NativePathView stateFolder,
                     const Utf8Text& windowConfiguration) {
  // CLI11's App tests true only when this subcommand was given, so -1 tells the caller that
  // another command was chosen.
  if (!*command) return -1;
  options.defaultConfigPath = windowConfiguration;
  // The paths are copied only when their option was given; unset ones leave the choice to the
  // configuration's keys.
  if (*server) options.serverPath = serverPath;
  if (*client) options.clientPath = clientPath;
  return RunUndo(options, stateFolder, err);
}

}  // namespace itemsmith
