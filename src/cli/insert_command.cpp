#include "cli/insert_command.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/command_form.h"
#include "cli/command_line.h"
#include "cli/json_output.h"
#include "config/configuration.h"
#include "entries/entry_writer.h"
#include "entries/item_id_rule.h"
#include "entries/last_write.h"
#include "entries/last_write_file.h"
#include "entries/not_written.h"
#include "model/field_updates.h"
#include "platform/code_page.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

// One press on `values`, waited for; `values` then shows what the form would show. The
// write it made, if any. A fresh writer, log and check memory: one run is one tool.
std::optional<LastWrite> PressOnce(FormValues& values, const NativePath& journalFolder,
                                   NoticeSink& notices) {
  LastWriteLog log(journalFolder);
  TargetChecks checks;
  {
    EntryWriter writer(notices, &log, journalFolder);
    ApplyFieldUpdates(PressInsert(values, writer, checks, notices), values);
    writer.Drain();
  }
  return log.Last();
}

// The line that tells what was written (code page).
Utf8Text WrittenLine(const CodePageText& itemId, const LastWrite& write) {
  static const Utf8Text kWritten = Utf8Text("已写入 道具ID ");
  static const Utf8Text kClient = Utf8Text("：客户端 ");
  static const Utf8Text kServer = Utf8Text("，服务端 ");
  static const Utf8Text kServerOnly = Utf8Text("：服务端 ");
  static const Utf8Text kClientNot = Utf8Text("（客户端文件未写入，原因见上）");
  Utf8Text line = kWritten + CodePageToUtf8(itemId);
  if (write.client) line += kClient + Utf8Text(write.client->path);
  if (write.server) line += (write.client ? kServer : kServerOnly) + Utf8Text(write.server->path);
  if (!write.client) line += kClientNot;
  return line;
}

}  // namespace

namespace {

// The insert without its JSON answer; `written` and `itemId` tell what was written.
int Insert(const InsertCommandOptions& options, std::ostream& err, NativePathView stateFolder,
           const JournalRecovery& recover, std::optional<LastWrite>& written,
           CodePageText& itemId) {
  if (options.save && !StartsFromConfigurationFile(options.form)) {
    err << "itemsmith: --save 需要配置文件：没有 --config，窗口也没有保存过配置\n";
    return kExitBadUsage;
  }
  const NativePath journalFolder = JournalFolderFor(stateFolder, options.form);
  if (recover) recover(journalFolder);
  FormValues values;
  if (int code = LoadCommandForm(options.form, values, err); code != kExitDone) return code;
  // The press words an unstepped identifier's refusal as the box's; here it came from
  // the configuration or the options.
  if (!values.autoIncrement) {
    if (Status id = CheckItemId(values.itemId, {ItemIdOrigin::kLoaded, {}, {}}); !id.ok()) {
      PrintCommandMessage(err, id.message() + NotWrittenText(NotWritten::kBothFiles));
      return kExitRefused;
    }
  }
  StreamNotices notices(err);
  written = PressOnce(values, journalFolder, notices);
  if (!written) return kExitRefused;  // the press has said why
  itemId = values.itemId;
  notices.PostNotice(WrittenLine(values.itemId, *written));
  // Kept for `itemsmith undo`; the write stands whether or not it can be kept.
  if (Status kept =
          SaveLastWrite(journalFolder, values.clientFilePath, values.serverFilePath, *written);
      !kept.ok()) {
    notices.PostNotice(kept.message());
  }
  return options.save ? SaveItemId(options.form, values.itemId, err) : kExitDone;
}

}  // namespace

int RunInsertCommand(const InsertCommandOptions& options, std::ostream& out, std::ostream& err,
                     NativePathView stateFolder, const JournalRecovery& recover) {
  std::optional<LastWrite> written;
  CodePageText itemId;
  const int status = Insert(options, err, stateFolder, recover, written, itemId);
  if (options.json) {
    const auto path = [](const std::optional<AppendRecord>& record) {
      return record ? JsonString(record->path) : std::string("null");
    };
    out << "{\"written\":" << (written ? "true" : "false")
        << ",\"item_id\":" << (written ? JsonString(CodePageToUtf8(itemId)) : std::string("null"))
        << ",\"client\":" << path(written ? written->client : std::nullopt)
        << ",\"server\":" << path(written ? written->server : std::nullopt)
        << ",\"exit\":" << status << "}\n";
    out.flush();
  }
  return status;
}

}  // namespace itemsmith
