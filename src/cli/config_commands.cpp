/*
 * Implements the two `config` subcommands. AddConfigCommands registers them on a CLI11 app and
 * fills a ConfigCommands during the parse; ConfigCommandChosen then tells whether either ran, and
 * RunConfigCommand picks the path (--config, else the window's default), refuses a leading "~"
 * through CheckedPath and dispatches. Init serializes the default form values and either creates
 * the file exclusively or, with --force, replaces it through ReplaceProfileFile. Show reads the
 * file as a configuration and prints its key listing converted from the code page to UTF-8. Every
 * message goes to `err`, and each outcome maps to one of the exit statuses.
 */
#include "cli/config_commands.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/command_form.h"
#include "cli/command_line.h"
#include "cli/form_options.h"
#include "config/configuration.h"
#include "config/configuration_listing.h"
#include "fileutil/file_helpers.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "platform/posix_file.h"
#include "platform/profile_file.h"

namespace itemsmith {
namespace {

// The path as the configuration functions take it, or the exit status of its refusal
// (PathOptionText).
int CheckedPath(const NativePath& path, NativePath& named, std::ostream& err) {
  // PathOptionText refuses only a value starting with "~" and otherwise hands the path back
  // unchanged, so on success `named` holds the same path as `path`.
  Result<NativePath> text = PathOptionText("--config", path);
  if (!text.ok()) {
    PrintCommandMessage(err, text.status.message());
    return kExitBadUsage;
  }
  named = std::move(text.value);
  return kExitDone;
}

// "配置未写入：" with the path and the reason for `error`.
Utf8Text NotWrittenText(const NativePath& path, int error) {
  return Utf8Text("配置未写入：") + Utf8Text(path) + ": " + ErrorText(error);
}

// A new file holding `bytes`, or why not. The file is created only where none exists,
// in one step with the check, so a file that appears meanwhile is never overwritten;
// one left incomplete by a failed write is removed again.
std::error_code CreateNewFile(const NativePath& path, std::string_view bytes) {
  // O_CREAT with O_EXCL makes the open fail with EEXIST when the file already exists, which
  // InitConfiguration turns into its --force hint; the 0666 mode is narrowed further by the
  // process umask.
  UniqueFd fd = OpenFile(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!fd.valid()) return {errno, std::generic_category()};
  std::error_code error = WriteAll(fd.get(), bytes);
  // The data is synced before closing, so success means the bytes reached the disk; the first
  // error is kept, and a close error counts only when writing and syncing succeeded.
  if (!error) error = SyncFile(fd.get());
  if (const std::error_code closed = fd.Close(); !error) error = closed;
  // The removal deletes only a file this call created, since O_EXCL guaranteed that none existed
  // before the open.
  if (error) RemoveFile(path);
  return error;
}

int InitConfiguration(const NativePath& path, const NativePath& named, bool force,
                      std::ostream& err) {
  const std::string bytes = SerializeConfiguration(DefaultFormValues());
  if (!force) {
    const std::error_code error = CreateNewFile(path, bytes);
    // Only an existing file gets the hint to add --force; every other failure reports the system's
    // error text.
    if (error == std::errc::file_exists) {
      PrintCommandMessage(err, Utf8Text("配置未写入：") + Utf8Text(path) +
                                   Utf8Text(" 已经存在。要用默认值替换它，请加 --force"));
      return kExitRefused;
    }
    if (error) {
      PrintCommandMessage(err, NotWrittenText(path, error.value()));
      return kExitRefused;
    }
  } else {
    // The replacement callback ignores whatever the file holds and returns the defaults, so the
    // old content is replaced as a whole.
    const Status replaced = ReplaceProfileFile(named, [&bytes](std::string_view) { return bytes; });
    if (!replaced.ok()) {
      PrintCommandMessage(err, NotWrittenText(path, replaced.code().value()));
      return kExitRefused;
    }
  }
  PrintCommandMessage(err, Utf8Text("已写入默认配置：") + Utf8Text(path));
  return kExitDone;
}

int ShowConfiguration(const NativePath& named, std::ostream& out, std::ostream& err) {
  Result<std::string> content =
      ReadConfigurationText(named, /*mustExist=*/true, /*mustBeConfiguration=*/true);
  if (!content.ok()) {
    Utf8Text message = content.status.message();
    // A missing file gets a hint to run config init; other failures, such as a file that is no
    // configuration, are printed as ReadConfigurationText words them.
    if (content.status.code() == std::errc::no_such_file_or_directory) {
      message += Utf8Text("。运行 itemsmith config init 写一个默认配置");
    }
    PrintCommandMessage(err, message);
    return kExitRefused;
  }
  out << CodePageToUtf8(ListedKeysText(ListConfiguration(content.value)));
  out.flush();
  // The stream state after flushing decides the status, so a failed write to `out` ends in
  // kExitRefused.
  return out ? kExitDone : kExitRefused;
}

}  // namespace

void AddConfigCommands(CLI::App& app, ConfigCommands& commands) {
  CLI::App* config = app.add_subcommand(
      "config", "write or list the configuration file (the window's unless --config names one)");
  // With exactly one subcommand required, a bare `itemsmith config` fails at parse time.
  config->require_subcommand(1);
  commands.init = config->add_subcommand(
      "init", "write a configuration holding the form's defaults, as \"保存配置\" saves them");
  commands.show = config->add_subcommand(
      "show", "list every key of the configuration: key, field name and value (UTF-8)");
  // Each subcommand gets its own --config bound to the same configPath, so the option is accepted
  // after either `init` or `show`.
  for (CLI::App* command : {commands.init, commands.show}) {
    command->add_option("--config", commands.configPath,
                        "configuration file (default: the one the window keeps)");
  }
  commands.init->add_flag("--force", commands.force, "replace a file that already exists");
}

bool ConfigCommandChosen(const ConfigCommands& commands) {
  return (commands.init != nullptr && commands.init->parsed()) ||
         (commands.show != nullptr && commands.show->parsed());
}

int RunConfigCommand(const ConfigCommands& commands, const NativePath& defaultPath,
                     std::ostream& out, std::ostream& err) {
  // An explicit --config wins; an empty `defaultPath` matters only when none was given.
  const NativePath path = commands.configPath.value_or(defaultPath);
  if (path.empty()) {
    err << "itemsmith: 不知道窗口的配置文件在哪里，请用 --config 指定配置文件\n";
    return kExitBadUsage;
  }
  NativePath named;
  if (const int status = CheckedPath(path, named, err); status != kExitDone) return status;
  if (commands.init->parsed()) {
    // Only the window's own path gets its folder created; a failure here is ignored, because the
    // create or replace that follows reports it.
    if (!commands.configPath) {
      // The window's folder may not exist yet when it has never been started installed.
      std::error_code ignored;
      std::filesystem::create_directories(FsPath(ConfigurationFolder(path)), ignored);
    }
    return InitConfiguration(path, named, commands.force, err);
  }
  return ShowConfiguration(named, out, err);
}

}  // namespace itemsmith
