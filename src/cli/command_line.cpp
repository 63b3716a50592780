#include "cli/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "cli/field_options.h"
#include "cli/form_options.h"
#include "cli/insert_command.h"
#include "cli/next_id_command.h"
#include "cli/preview_table.h"
#include "cli/usage_error.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/client_entry.h"
#include "entries/insert_entries.h"
#include "entries/item_id_rule.h"
#include "entries/journal_recovery.h"
#include "entries/not_written.h"
#include "entries/server_entry.h"
#include "fileutil/file_helpers.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/input_text.h"
#include "platform/install_mode.h"
#include "platform/posix_file.h"

namespace itemsmith {
namespace {

void AddFormOptions(CLI::App& command, FormOptions& form) {
  command.add_option("--config", form.configPath,
                     "configuration file as \"保存配置\" writes it (keys 1 to 24); default: "
                     "the window's, when it has saved one");
  command.add_option("--type", form.mainType, "main type by code, e.g. Armor, Weapon, Card");
  command.add_option("--subtype", form.subType, "weapon kind by code, e.g. 1hSword, Bow");
  command.add_option("--location", form.location,
                     "equip location by code, e.g. Head_Top, Right_Hand");
  command.add_option("--gender", form.gender, "any, male or female");
  command.add_flag("--no-refine", form.noRefine, "the item cannot be refined");
  command.add_flag("--auto-increment", form.autoIncrement,
                   "step the identifier by the configured step before each item");
  AddFieldOptions(command, form.fields);
  command.add_option("--client-keys", form.clientKeys,
                     "client name keys: follow-file (default), DiSPlayName or DisplayName");
  command.add_option("--server-db", form.serverDatabase,
                     "the server's db folder, whose official item databases are checked too");
  command.add_option("--edition", form.edition,
                     "the server's item databases: renewal (default) or pre-renewal");
  command.add_option("--input-encoding", form.inputEncoding,
                     "the lines file's encoding: detect (default), UTF-8, GBK or Windows-1252");
  command.add_flag("--replace-official,!--keep-official", form.replaceOfficialItems,
                   "allow writing an Id or AegisName the official databases define");
}

void PrintMessage(std::ostream& err, const CodePageText& message) {
  err << "itemsmith: " << CodePageToUtf8(message) << '\n';
}

// The whole of a file named on the command line, or why not (UTF-8 message).
bool ReadInputFile(const std::string& path, std::string& content, std::ostream& err) {
  const RegularFile file = ReadRegularFile(path, content);
  if (file.failedAt == FileStep::kNotRegular) {
    err << "itemsmith: " << path << ": 不是普通文件\n";
    return false;
  }
  if (file.error) {
    err << "itemsmith: " << path << ": " << CodePageToUtf8(ErrorText(file.error.value())) << '\n';
    return false;
  }
  return true;
}

// The form, or the exit status of its refusal: a bad code or an unreadable
// configuration is a mistake on the command line; a configuration file that is no
// configuration is refused.
int LoadForm(const FormOptions& options, FormValues& values, std::ostream& err) {
  Result<FormValues> form = FormFromOptions(options);
  if (!form.ok()) {
    PrintMessage(err, form.status.message());
    // A file that holds no configuration is refused like a form that cannot be written.
    return form.status.code() == ToolError::kNotFound ? kExitRefused : kExitBadUsage;
  }
  values = std::move(form.value);
  return kExitDone;
}

// How `entry` prints: the code-page bytes as one press appends them, or both texts in
// UTF-8 with a heading each, for reading in a terminal.
enum class EntryFormat { kRaw, kText };

int RunEntry(const FormOptions& options, EntryFormat format, std::ostream& out, std::ostream& err) {
  FormValues values;
  if (int code = LoadForm(options, values, err); code != kExitDone) return code;
  // What one press of the insert button would append, and refuse.
  const CodePageText loaded = values.itemId;
  ItemIdSource source{ItemIdOrigin::kLoaded, {}, {}};
  if (values.autoIncrement) {
    source = {ItemIdOrigin::kStepped, loaded, values.idStep};
    values.itemId = NextItemId(loaded, values.idStep);
  }
  if (Status id = CheckItemId(values.itemId, source); !id.ok()) {
    PrintMessage(err, id.message() + Utf8ToCodePage("没有输出"));
    return kExitRefused;
  }
  if (format == EntryFormat::kText) {
    const auto target = [](const CodePageText& path) {
      return path.empty() ? std::string("未指定文件") : CodePageToUtf8(path);
    };
    out << "客户端记录（" << target(values.clientFilePath) << "）：\n"
        << CodePageToUtf8(ReplaceAll(BuildClientEntry(values), "\r\n", "\n")) << "\n服务端条目（"
        << target(values.serverFilePath) << "）：\n"
        << CodePageToUtf8(ReplaceAll(BuildServerEntry(values), "\r\n", "\n"));
  } else {
    out << BuildClientEntry(values) << BuildServerEntry(values);
  }
  out.flush();
  return out ? kExitDone : kExitRefused;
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
std::vector<CodePageText> WaitingJournals(std::string_view stateFolder,
                                          std::string_view configurationFolder) {
  std::vector<CodePageText> journals = AppendJournalsIn(stateFolder);
  const CodePageText old =
      std::string(configurationFolder) + "/" + std::string(kOldAppendJournalName);
  struct stat info;
  if (::lstat(CodePageToUtf8(old).c_str(), &info) == 0) journals.push_back(old);
  return journals;
}

// Writes cut short are taken back before this batch looks at the files, whichever pair
// they were on; a dry run writes nothing, so it only says that journals wait.
void RecoverBeforeBatch(std::string_view stateFolder, const FormOptions& options, bool dryRun,
                        std::ostream& err) {
  const CodePageText configurationFolder =
      ConfigurationFolder(Utf8ToCodePage(ConfigurationOf(options)));
  if (dryRun) {
    for (const CodePageText& journal : WaitingJournals(stateFolder, configurationFolder)) {
      PrintMessage(err,
                   journal + Utf8ToCodePage(": 有一个未处理的批量日志（上次的写入可能被中断）。"
                                            "--dry-run 不处理它，预览看到的是文件现在的样子；"
                                            "下一次不带 --dry-run 的运行会先处理它"));
    }
    return;
  }
  if (const CodePageText notice = RecoverOldAppendJournal(configurationFolder); !notice.empty()) {
    PrintMessage(err, notice);
  }
  if (const CodePageText notice = RecoverAppendJournals(stateFolder); !notice.empty()) {
    PrintMessage(err, notice);
  }
}

// Locks both target files, saying so on the terminal while another program's lock is
// waited for; false, with the refusal printed, when that lock stayed held.
bool LockForBatch(const FormValues& values, std::ostream& err, Result<TargetLocks>& locks) {
  LockWait wait;
  wait.waiting = [&err](const CodePageText& notice) { PrintMessage(err, notice); };
  locks = TargetLocks::Take({values.clientFilePath, values.serverFilePath}, wait);
  if (locks.ok()) return true;
  PrintMessage(err, locks.status.message());
  return false;
}

int RunBatchCommand(const FormOptions& options, const std::string& linesPath, bool dryRun,
                    std::ostream& out, std::ostream& err, bool toTerminal,
                    std::string_view stateFolder) {
  // Without a usable state folder the journal stays next to the configuration, as before.
  const CodePageText journalFolder =
      stateFolder.empty() ? ConfigurationFolder(Utf8ToCodePage(ConfigurationOf(options)))
                          : CodePageText(stateFolder);
  RecoverBeforeBatch(journalFolder, options, dryRun, err);
  FormValues values;
  if (int code = LoadForm(options, values, err); code != kExitDone) return code;
  std::string bytes;
  if (!ReadInputFile(linesPath, bytes, err)) return kExitBadUsage;
  Result<DecodedInput> lines = DecodeInputText(bytes, values.settings.inputEncoding, linesPath);
  if (!lines.ok()) {
    PrintMessage(err, lines.status.message() + NotWrittenText(NotWritten::kBatchLine));
    return kExitRefused;
  }
  err << "itemsmith: " << linesPath << " 的编码：" << lines.value.encodingUtf8 << '\n';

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
    out << PreviewTable(plan);
    out.flush();
  }
  if (!plan.status.ok()) {
    PrintMessage(err, plan.status.message() + NotWrittenText(NotWritten::kBatchLine));
    return kExitRefused;
  }
  if (dryRun) {
    err << "itemsmith: " << plan.rows.size() << " 行检查通过" << kDryRunNothingWrittenUtf8 << '\n';
    if (const CodePageText notices = BatchNotices(plan); !notices.empty()) {
      PrintMessage(err, notices);
    }
    return kExitDone;
  }
  Result<BatchSummary> written =
      WriteBatch(plan, planOptions.progress, {}, nullptr, journalFolder, &locks.value);
  if (!written.ok()) {
    PrintMessage(err, written.status.message());
    return kExitRefused;
  }
  PrintMessage(err, SummaryText(written.value));
  return kExitDone;
}

// `insert` and `next-id`: one form, written as one press or looked up in the files.
struct FormCommands {
  explicit FormCommands(CLI::App& app) {
    insert = app.add_subcommand("insert",
                                "write one item as one press of \"插入信息至文件尾部\" would: "
                                "checked, both files or neither");
    AddFormOptions(*insert, insertOptions.form);
    insert->add_flag("--save", insertOptions.save,
                     "store the identifier the press leaves (key 4) back in the configuration");
    nextId = app.add_subcommand(
        "next-id",
        "print the next identifier, from the form's (stepped with --auto-increment), that "
        "neither file nor the server's official databases hold; writes nothing");
    AddFormOptions(*nextId, nextIdOptions);
  }
  FormCommands(const FormCommands&) = delete;  // the options are bound to these members
  FormCommands& operator=(const FormCommands&) = delete;

  // The chosen command's exit status; -1 when neither was chosen. Without --config the
  // form starts from `windowConfiguration`, as for `entry` and `batch`.
  int Run(std::ostream& out, std::ostream& err, std::string_view stateFolder,
          const Utf8Text& windowConfiguration) {
    insertOptions.form.defaultConfigPath = windowConfiguration;
    nextIdOptions.defaultConfigPath = windowConfiguration;
    if (*nextId) return RunNextIdCommand(nextIdOptions, out, err);
    if (!*insert) return -1;
    // Writes cut short are taken back first, as before a batch.
    return RunInsertCommand(insertOptions, err, stateFolder, [&](std::string_view folder) {
      RecoverBeforeBatch(folder, insertOptions.form, /*dryRun=*/false, err);
    });
  }

  InsertCommandOptions insertOptions;
  FormOptions nextIdOptions;
  CLI::App* insert = nullptr;
  CLI::App* nextId = nullptr;
};

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool toTerminal,
        std::string_view stateFolder, const Utf8Text& windowConfiguration = {},
        bool outToTerminal = false) {
  CLI::App app{
      "itemsmith: writes item entries for the server's item database (YAML) and the "
      "client's item table (Lua). Without arguments it opens the window, which keeps "
      "qv_configure.ini and the default item files next to the program, or, when "
      "installed, in $XDG_DATA_HOME/itemsmith (else ~/.local/share/itemsmith).",
      "itemsmith"};
  app.set_version_flag("--version", std::string("itemsmith ") + ITEMSMITH_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when everything was written (or printed), 1 when something was refused "
      "(then nothing was written), 2 for bad usage. Messages go to standard error in UTF-8.");

  FormOptions entryOptions;
  CLI::App* entry =
      app.add_subcommand("entry",
                         "print the client record and the server entry of one form (the tool's "
                         "code-page bytes, as one press would append them); writes nothing");
  AddFormOptions(*entry, entryOptions);
  std::string entryFormat = "auto";
  entry
      ->add_option("--format", entryFormat,
                   "auto (text on a terminal, else raw), text (UTF-8, both texts labelled) or "
                   "raw (the code-page bytes a press appends)")
      ->check(CLI::IsMember({"auto", "text", "raw"}));
  FormCommands forms(app);  // insert, next-id

  FormOptions batchOptions;
  std::string linesPath;
  std::string serverPath;
  std::string clientPath;
  bool dryRun = false;
  CLI::App* batch = app.add_subcommand(
      "batch",
      "write one item per non-blank line of the lines file, as that many rounds of "
      "\"提取\" and \"插入信息至文件尾部\" would; all or nothing");
  AddFormOptions(*batch, batchOptions);
  batch
      ->add_option("--lines", linesPath,
                   "text file of lines in GBK or UTF-8 (detected; see --input-encoding)")
      ->required();
  CLI::Option* server = batch->add_option("--server", serverPath,
                                          "server item database (default: key 6 of the config)");
  CLI::Option* client =
      batch->add_option("--client", clientPath, "client item table (default: key 5 of the config)");
  batch->add_flag("--dry-run", dryRun,
                  "print the preview table (UTF-8, tab-separated) and write nothing");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are answers, printed as CLI11 words them; a refusal is ours.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return kExitDone;
    }
    err << "itemsmith: " << UsageErrorText(e) << '\n';
    return kExitBadUsage;
  }
  entryOptions.defaultConfigPath = windowConfiguration;
  batchOptions.defaultConfigPath = windowConfiguration;
  if (int code = forms.Run(out, err, stateFolder, windowConfiguration); code >= 0) return code;
  if (*entry) {
    const bool text = entryFormat == "text" || (entryFormat == "auto" && outToTerminal);
    return RunEntry(entryOptions, text ? EntryFormat::kText : EntryFormat::kRaw, out, err);
  }
  if (*server) batchOptions.serverPath = serverPath;
  if (*client) batchOptions.clientPath = clientPath;
  return RunBatchCommand(batchOptions, linesPath, dryRun, out, err, toTerminal, stateFolder);
}

// A failure no code path expected; the exception's own text stays for a bug report.
std::string InternalFailure(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "内存不足，操作未完成";
  return std::string("意外的内部错误，操作未完成（") + e.what() + "）";
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return RunCommandLine(argc, argv, out, err, CurrentUserStateFolder());
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   std::string_view stateFolder) {
  IgnoreFileSizeSignal();  // entered without main too (tests, embedding programs)
  try {
    return Run(argc, argv, out, err, false, stateFolder);
  } catch (const std::exception& e) {
    err << "itemsmith: " << InternalFailure(e) << '\n';
  } catch (...) {
    err << "itemsmith: 意外的内部错误，操作未完成\n";
  }
  return kExitRefused;
}

bool WindowCanOpen(const char* display, const char* waylandDisplay, const char* qtPlatform) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  return set(display) || set(waylandDisplay) || set(qtPlatform);
}

int RunCommandLine(int argc, const char* const* argv) {
  return RunCommandLine(argc, argv, RunPaths{});
}

int RunCommandLine(int argc, const char* const* argv, const RunPaths& paths) {
  IgnoreFileSizeSignal();
  try {
    const Utf8Text window =
        paths.executable.empty() ? Utf8Text() : ConfigurationPath(ToolFolderPath(paths));
    return Run(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
               CurrentUserStateFolder(), window, ::isatty(STDOUT_FILENO) == 1);
  } catch (const std::exception& e) {
    std::cerr << "itemsmith: " << InternalFailure(e) << '\n';
  } catch (...) {
    std::cerr << "itemsmith: 意外的内部错误，操作未完成\n";
  }
  return kExitRefused;
}

}  // namespace itemsmith
