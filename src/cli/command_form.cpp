/*
 * Helpers shared by the form commands: loading the form with the exit status of a refusal,
 * printing messages prefixed with "itemsmith: ", choosing the journal folder, and saving the
 * identifier after a write.
 */
#include "cli/command_form.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_wording.h"
#include "config/configuration.h"
#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "platform/status.h"

namespace itemsmith {

void PrintCommandMessage(std::ostream& err, std::string_view message) {
  err << "itemsmith: " << ForCommandLine(message) << '\n';
}

int LoadCommandForm(const FormOptions& options, FormValues& values, std::ostream& err) {
  std::vector<Utf8Text> notices;
  Result<FormValues> form = FormFromOptions(options, &notices);
  for (const Utf8Text& notice : notices) PrintCommandMessage(err, notice);
  if (!form.ok()) {
    PrintCommandMessage(err, form.status.message());
    // A file that holds no configuration is refused like a form that cannot be written.
    return form.status.code() == ToolError::kNotFound ? kExitRefused : kExitBadUsage;
  }
  values = std::move(form.value);
  return kExitDone;
}

void StreamNotices::PostNotice(std::string_view text) {
  // The lock keeps lines from different threads from interleaving; the flush shows each notice as
  // it is posted.
  std::lock_guard lock(mutex_);
  PrintCommandMessage(err_, text);
  err_.flush();
}

NativePath JournalFolderFor(NativePathView stateFolder, const FormOptions& options) {
  // A non-empty state folder always wins over the configuration's folder.
  if (!stateFolder.empty()) return NativePath(stateFolder);
  return ConfigurationFolder(ConfigurationOf(options));
}

bool StartsFromConfigurationFile(const FormOptions& options) {
  const NativePath configuration = ConfigurationOf(options);
  std::error_code ignored;
  // An explicit --config counts even when its file does not exist yet; otherwise the default
  // configuration must already exist.
  return options.configPath ||
         (!configuration.empty() && std::filesystem::exists(FsPath(configuration), ignored));
}

int SaveItemId(const FormOptions& options, const CodePageText& itemId, std::ostream& err) {
  static const Utf8Text kStillWritten =
      Utf8Text("（道具已写入；配置中的道具ID未更新，下次插入前请改正）");
  const Status saved = SaveConfiguredItemId(itemId, ConfigurationOf(options));
  if (saved.ok()) return kExitDone;
  // The items are already on disk, so the message says so and the status is still kExitRefused.
  PrintCommandMessage(err, saved.message() + kStillWritten);
  return kExitRefused;
}

}  // namespace itemsmith
