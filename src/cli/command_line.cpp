/*
 * Parses the command line with CLI11 and runs the chosen subcommand: entry here, the others
 * through their own command objects. Each command's Run returns -1 when it was not chosen, so
 * dispatch tries entry, then insert and next-id, then undo, then config, and ends with batch.
 * Options are bound to members of objects living in Run, so parsing and running happen within the
 * same call. One entry point takes caller streams and never treats them as terminals. The other
 * uses the process's standard streams, asks the system whether they are terminals and finds the
 * window's configuration. An exception escaping a command prints a message and yields
 * kExitRefused.
 */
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
#include "cli/batch_command.h"
#include "cli/command_form.h"
#include "cli/config_commands.h"
#include "cli/field_options.h"
#include "cli/form_options.h"
#include "cli/insert_command.h"
#include "cli/next_id_command.h"
#include "cli/preview_table.h"
#include "cli/undo_command.h"
#include "cli/usage_error.h"
#include "cli/window_configuration.h"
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

// How `entry` prints: the code-page bytes as one press appends them, or both texts in
// UTF-8 with a heading each, for reading in a terminal.
enum class EntryFormat { kRaw, kText };

// Prints the entries one press would append without touching either file; a refused identifier
// prints nothing on out.
int RunEntry(const FormOptions& options, EntryFormat format, std::ostream& out, std::ostream& err) {
  FormValues values;
  if (int code = LoadCommandForm(options, values, err); code != kExitDone) return code;
  // What one press of the insert button would append, and refuse.
  const CodePageText loaded = values.itemId;
  ItemIdSource source{ItemIdOrigin::kLoaded, {}, {}};
  // With auto-increment the identifier shown is the next one stepped from the loaded value, as a
  // press would use. The source records that origin so CheckItemId can word its refusal.
  if (values.autoIncrement) {
    source = {ItemIdOrigin::kStepped, loaded, values.idStep};
    values.itemId = NextItemId(loaded, values.idStep);
  }
  if (Status id = CheckItemId(values.itemId, source); !id.ok()) {
    PrintCommandMessage(err, id.message() + Utf8Text("没有输出"));
    return kExitRefused;
  }
  if (format == EntryFormat::kText) {
    const auto target = [](const NativePath& path) {
      return path.empty() ? std::string("未指定文件") : path;
    };
    // CRLF becomes LF and the code page becomes UTF-8, so the text reads cleanly in a terminal.
    out << "客户端记录（" << target(values.clientFilePath) << "）：\n"
        << CodePageToUtf8(ReplaceAll(BuildClientEntry(values), "\r\n", "\n")) << "\n服务端条目（"
        << target(values.serverFilePath) << "）：\n"
        << CodePageToUtf8(ReplaceAll(BuildServerEntry(values), "\r\n", "\n"));
  } else {
    // Raw output keeps the code-page bytes and line ends unchanged.
    out << BuildClientEntry(values) << BuildServerEntry(values);
  }
  out.flush();
  // A stream that went bad while writing turns into kExitRefused.
  return out ? kExitDone : kExitRefused;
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
    insert->add_flag("--json", insertOptions.json,
                     "also print the result as JSON on standard output");
    nextId = app.add_subcommand(
        "next-id",
        "print the next identifier, from the form's (stepped with --auto-increment), that "
        "neither file nor the server's official databases hold; writes nothing");
    AddFormOptions(*nextId, nextIdOptions);
    nextId->add_flag("--json", nextIdJson, "print {\"next_id\": N} instead of the number");
  }
  FormCommands(const FormCommands&) = delete;  // the options are bound to these members
  FormCommands& operator=(const FormCommands&) = delete;

  // The chosen command's exit status; -1 when neither was chosen. Without --config the
  // form starts from `windowConfiguration`, as for `entry` and `batch`.
  int Run(std::ostream& out, std::ostream& err, NativePathView stateFolder,
          const Utf8Text& windowConfiguration) {
    // The default configuration is set after parsing, on both option sets, whichever command was
    // chosen.
    insertOptions.form.defaultConfigPath = windowConfiguration;
    nextIdOptions.defaultConfigPath = windowConfiguration;
    // next-id is checked first; -1 means neither command was chosen.
    if (*nextId) return RunNextIdCommand(nextIdOptions, nextIdJson, out, err);
    if (!*insert) return -1;
    // Writes cut short are taken back first, as before a batch.
    return RunInsertCommand(insertOptions, out, err, stateFolder, [&](NativePathView folder) {
      RecoverBeforeBatch(folder, insertOptions.form, /*dryRun=*/false, err);
    });
  }

  InsertCommandOptions insertOptions;
  bool nextIdJson = false;
  FormOptions nextIdOptions;
  CLI::App* insert = nullptr;
  CLI::App* nextId = nullptr;
};

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool toTerminal,
        NativePathView stateFolder, const Utf8Text& windowConfiguration = {},
        bool outToTerminal = false) {
  CLI::App app{
      "itemsmith: writes item entries for the server's item database (YAML) and the "
      "client's item table (Lua). Without arguments it opens the window, which keeps "
      "qv_configure.ini and the default item files next to the program, or, when "
      "installed, in $XDG_DATA_HOME/itemsmith (else ~/.local/share/itemsmith).",
      "itemsmith"};
  app.set_version_flag("--version", std::string("itemsmith ") + ITEMSMITH_VERSION);
  // Exactly one top-level subcommand must be given, so at most one of the Run calls below finds
  // its command chosen.
  app.require_subcommand(1);
  app.footer(
      "Examples:\n"
      "  itemsmith config init --config qv.ini\n"
      "  itemsmith insert --config qv.ini --server db/import/item_db.yml --client "
      "itemInfo.lua \\\n"
      "      --id 30001 --name '[时装]小白兔' --model White_Rabbit --view 1656\n"
      "  itemsmith batch --config qv.ini --lines hats.txt --auto-increment --save\n"
      "  itemsmith undo --config qv.ini\n\n"
      "Exit status: 0 when everything was written (or printed), 1 when something was refused "
      "(then nothing was written), 2 for bad usage. Messages go to standard error in UTF-8. "
      "More: man itemsmith.");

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

  BatchCommand batch(app);
  UndoCommand undo(app);
  ConfigCommands config;
  AddConfigCommands(app, config);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are answers, printed as CLI11 words them; a refusal is ours.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return kExitDone;
    }
    // Any other parse error is worded by UsageErrorText and exits with kExitBadUsage.
    err << "itemsmith: " << UsageErrorText(e) << '\n';
    return kExitBadUsage;
  }
  entryOptions.defaultConfigPath = windowConfiguration;
  if (*entry) {
    // "auto" gives text only when standard output is a terminal, and outToTerminal is false unless
    // the process entry point passes it.
    const bool text = entryFormat == "text" || (entryFormat == "auto" && outToTerminal);
    return RunEntry(entryOptions, text ? EntryFormat::kText : EntryFormat::kRaw, out, err);
  }
  // Both Run calls are made before the loop starts; the first status that is not negative is
  // returned.
  for (const int code : {forms.Run(out, err, stateFolder, windowConfiguration),
                         undo.Run(err, stateFolder, windowConfiguration)}) {
    if (code >= 0) return code;
  }
  if (ConfigCommandChosen(config)) return RunConfigCommand(config, windowConfiguration, out, err);
  // Batch comes last; its Run gives -1 itself if it too was not chosen.
  return batch.Run(out, err, toTerminal, stateFolder, windowConfiguration);
}

// A failure no code path expected; the exception's own text stays for a bug report.
std::string InternalFailure(const std::exception& e) {
  // Out of memory gets its own wording; every other exception keeps its what() text.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "内存不足，操作未完成";
  return std::string("意外的内部错误，操作未完成（") + e.what() + "）";
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return RunCommandLine(argc, argv, out, err, CurrentUserStateFolder());
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   NativePathView stateFolder) {
  // Called here as well, so tests and embedding programs that skip main still ignore the signal.
  IgnoreFileSizeSignal();  // entered without main too (tests, embedding programs)
  try {
    // Passes toTerminal false, so no progress is drawn, and gives no window configuration.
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
  // True when any of the three variables is set and not empty.
  return set(display) || set(waylandDisplay) || set(qtPlatform);
}

int RunCommandLine(int argc, const char* const* argv) {
  return RunCommandLine(argc, argv, RunPaths{});
}

int RunCommandLine(int argc, const char* const* argv, const RunPaths& paths) {
  IgnoreFileSizeSignal();
  try {
    // Without a known executable there is no window configuration, so the commands need --config
    // or start from an empty form.
    const Utf8Text window = paths.executable.empty() ? Utf8Text() : WindowConfigurationPath(paths);
    // Progress goes to standard error only when it is a terminal; entry's "auto" format follows
    // whether standard output is one.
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
