#include "cli/batch_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "cli/command_form.h"
#include "cli/command_line.h"
#include "cli/json_output.h"
#include "cli/preview_table.h"
#include "cli/undo_command.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/item_id_rule.h"
#include "entries/journal_recovery.h"
#include "entries/last_write.h"
#include "entries/not_written.h"
#include "fileutil/file_helpers.h"
#include "fileutil/target_locks.h"
#include "model/item_id_sequence.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/input_text.h"
#include "platform/posix_file.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

// The whole of a file named on the command line, or why not (UTF-8 message).
bool ReadInputFile(const std::string& path, std::string& content, std::ostream& err) {
  const RegularFile file = ReadRegularFile(path, content);
  if (file.failedAt == FileStep::kNotRegular) {
    err << "itemsmith: " << path << ": 不是普通文件\n";
    return false;
  }
  if (file.error) {
    err << "itemsmith: " << path << ": " << ErrorText(file.error.value()) << '\n';
    return false;
  }
  return true;
}

// Progress on a terminal only, so logs of scripted runs stay clean.
BatchProgress TerminalProgress(std::ostream& err, bool toTerminal) {
  if (!toTerminal) return {};
  return [&err](BatchStage stage, std::uint64_t done, std::uint64_t total) {
    static const char* const kStages[] = {"检查", "写入客户端文件", "写入服务端文件"};
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    err << '\r' << kStages[static_cast<int>(stage)] << ' ' << percent << "%   "
        << (done == total && stage == BatchStage::kWritingServer ? "\n" : "") << std::flush;
  };
}

// The journals waiting in the state folder and the one an older version may have left
// next to the configuration.
std::vector<NativePath> WaitingJournals(NativePathView stateFolder,
                                        NativePathView configurationFolder) {
  std::vector<NativePath> journals = AppendJournalsIn(stateFolder);
  const NativePath old =
      std::string(configurationFolder) + "/" + std::string(kOldAppendJournalName);
  FileFacts info;
  if (!FactsOfLink(old, info)) journals.push_back(old);
  return journals;
}

}  // namespace

void RecoverBeforeBatch(NativePathView stateFolder, const FormOptions& options, bool dryRun,
                        std::ostream& err) {
  const NativePath configurationFolder = ConfigurationFolder(ConfigurationOf(options));
  if (dryRun) {
    for (const NativePath& journal : WaitingJournals(stateFolder, configurationFolder)) {
      PrintCommandMessage(
          err, Utf8Text(journal) + Utf8Text(": 有一个未处理的批量日志（上次的写入可能被中断）。"
                                            "--dry-run 不处理它，预览看到的是文件现在的样子；"
                                            "下一次不带 --dry-run 的运行会先处理它"));
    }
    return;
  }
  if (const Utf8Text notice = RecoverOldAppendJournal(configurationFolder); !notice.empty()) {
    PrintCommandMessage(err, notice);
  }
  if (const Utf8Text notice = RecoverAppendJournals(stateFolder); !notice.empty()) {
    PrintCommandMessage(err, notice);
  }
}

namespace {

// Locks both target files, saying so on the terminal while another program's lock is
// waited for; false, with the refusal printed, when that lock stayed held.
bool LockForBatch(const FormValues& values, std::ostream& err, Result<TargetLocks>& locks) {
  LockWait wait;
  wait.waiting = [&err](const Utf8Text& notice) { PrintCommandMessage(err, notice); };
  locks = TargetLocks::Take({values.clientFilePath, values.serverFilePath}, wait);
  if (locks.ok()) return true;
  PrintCommandMessage(err, locks.status.message());
  return false;
}

// The lines file in the code page, or the exit status of its refusal. Without a
// pattern every line would make an item with no model, view or name: refused first.
int ReadLines(const FormValues& values, const std::string& linesPath, std::ostream& err,
              Result<DecodedInput>& lines) {
  if (TrimBlanks(values.samplePattern).empty()) {
    PrintCommandMessage(err, Utf8Text("批量写入需要拆分每一行的正则表达式：配置的键 24 "
                                      "是空的。请用 --pattern 给出，例如 "
                                      "--pattern '^(.*?)--(.*?)--(.*?)$'") +
                                 NotWrittenText(NotWritten::kBatchLine));
    return kExitRefused;
  }
  std::string bytes;
  if (!ReadInputFile(linesPath, bytes, err)) return kExitBadUsage;
  lines = DecodeInputText(bytes, values.settings.inputEncoding, linesPath);
  if (!lines.ok()) {
    PrintCommandMessage(err, lines.status.message() + NotWrittenText(NotWritten::kBatchLine));
    return kExitRefused;
  }
  err << "itemsmith: " << linesPath << " 的编码：" << lines.value.encodingUtf8 << '\n';
  return kExitDone;
}

// --start-id: the form's identifier set so that the first row gets `startId` (with
// the step on, one step before it). The exit status of a refusal, or kExitDone.
int ApplyStartId(const std::optional<std::string>& startId, FormValues& values, std::ostream& err) {
  if (!startId) return kExitDone;
  unsigned long first = 0;
  if (!ParseItemId(*startId, first)) {
    PrintCommandMessage(
        err, Utf8Text("--start-id \"" + *startId + "\" 不是 1 到 4294967295 之间的十进制数"));
    return kExitBadUsage;
  }
  if (!values.autoIncrement) {
    values.itemId = Utf8ToCodePage(*startId);
    return kExitDone;
  }
  const std::int64_t step = ItemIdsFrom("0", values.idStep, true, 1).step;
  if (step <= 0 || static_cast<std::int64_t>(first) <= step) {
    PrintCommandMessage(err, Utf8Text("--start-id 必须大于步长（" + std::to_string(step) +
                                      "）：第一行的道具ID是它，之前的一步不能小于 1"));
    return kExitBadUsage;
  }
  values.itemId = CodePageText(std::to_string(static_cast<std::int64_t>(first) - step));
  return kExitDone;
}

int RunBatchCommand(const BatchCommand& command, std::ostream& out, std::ostream& err,
                    bool toTerminal, NativePathView stateFolder) {
  const FormOptions& options = command.options;
  const std::string& linesPath = command.linesPath;
  const bool dryRun = command.dryRun;
  if (command.save && !StartsFromConfigurationFile(options)) {
    err << "itemsmith: --save 需要配置文件：没有 --config，窗口也没有保存过配置\n";
    return kExitBadUsage;
  }
  // Without a usable state folder the journal stays next to the configuration, as before.
  const NativePath journalFolder = JournalFolderFor(stateFolder, options);
  RecoverBeforeBatch(journalFolder, options, dryRun, err);
  FormValues values;
  if (int code = LoadCommandForm(options, values, err); code != kExitDone) return code;
  if (int code = ApplyStartId(command.startId, values, err); code != kExitDone) return code;
  Result<DecodedInput> lines;
  if (int code = ReadLines(values, linesPath, err, lines); code != kExitDone) return code;

  // Both files stay locked from the check pass to the last byte; a dry run writes
  // nothing and takes no lock.
  Result<TargetLocks> locks;
  if (!dryRun && !LockForBatch(values, err, locks)) return kExitRefused;
  // One command-line run is one running tool: its own index and notice memory.
  TargetChecks shared;
  const BatchChecks checks = dryRun ? PreviewBatchChecks(shared) : StandardBatchChecks(shared);
  PlanOptions planOptions;
  planOptions.progress = TerminalProgress(err, toTerminal);
  planOptions.shownIdOrigin = ItemIdOrigin::kLoaded;
  const BatchPlan plan =
      PlanBatch(values, std::make_shared<const std::string>(std::move(lines.value.text)), checks,
                planOptions);
  if (toTerminal) err << '\n';
  if (dryRun) {
    out << (command.json ? PreviewJson(plan, lines.value.encodingUtf8) : PreviewTable(plan));
    out.flush();
  }
  if (!plan.status.ok()) {
    PrintCommandMessage(err, plan.status.message() + NotWrittenText(NotWritten::kBatchLine));
    return kExitRefused;
  }
  if (dryRun) {
    err << "itemsmith: " << plan.rows.size() << " 行检查通过" << kDryRunNothingWrittenUtf8 << '\n';
    if (const Utf8Text notices = BatchNotices(plan); !notices.empty()) {
      PrintCommandMessage(err, notices);
    }
    return kExitDone;
  }
  LastWriteLog log;
  Result<BatchSummary> written =
      WriteBatch(plan, planOptions.progress, {}, &log, journalFolder, &locks.value);
  if (!written.ok()) {
    PrintCommandMessage(err, written.status.message());
    return kExitRefused;
  }
  KeepLastWrite(journalFolder, values, log, err);
  PrintCommandMessage(err, SummaryText(written.value));
  // The identifier the window would show after the same presses: the last row's.
  return command.save ? SaveItemId(options, plan.ids.Text(plan.rows.size() - 1), err) : kExitDone;
}

}  // namespace

BatchCommand::BatchCommand(CLI::App& app) {
  command = app.add_subcommand(
      "batch",
      "write one item per non-blank line of the lines file, as that many rounds of "
      "\"提取\" and \"插入信息至文件尾部\" would; all or nothing");
  AddFormOptions(*command, options);
  command
      ->add_option("--lines", linesPath,
                   "text file of lines in GBK or UTF-8 (detected; see --input-encoding)")
      ->required();
  command->add_flag("--dry-run", dryRun,
                    "print the preview table (UTF-8, tab-separated) and write nothing");
  command->add_flag("--json", json, "with --dry-run: print the preview as JSON")
      ->needs(command->get_option("--dry-run"));
  command->add_flag("--save", save,
                    "store the last row's identifier (key 4) in the configuration, so the next "
                    "batch with --auto-increment goes on from it");
  command->add_option("--start-id", startId,
                      "the first row's identifier (the rows after it step on from it)");
}

int BatchCommand::Run(std::ostream& out, std::ostream& err, bool toTerminal,
                      NativePathView stateFolder, const Utf8Text& windowConfiguration) {
  if (!*command) return -1;
  options.defaultConfigPath = windowConfiguration;
  return RunBatchCommand(*this, out, err, toTerminal, stateFolder);
}

}  // namespace itemsmith
