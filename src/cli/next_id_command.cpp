#include "cli/next_id_command.h"

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/command_form.h"
#include "cli/command_line.h"
#include "entries/insert_entries.h"
#include "entries/item_id_rule.h"
#include "platform/code_page.h"
#include "validate/duplicate_index.h"
#include "validate/server_database.h"

namespace itemsmith {
namespace {

const Utf8Text& NoAnswerText() {
  static const Utf8Text kNoAnswer = Utf8Text("没有输出");
  return kNoAnswer;
}

// The identifier the search starts from, as an insert of this form would write it, or
// the exit status of its refusal.
int StartingId(const FormValues& values, std::uint32_t& from, std::ostream& err) {
  CodePageText text = values.itemId;
  ItemIdSource source{ItemIdOrigin::kLoaded, {}, {}};
  if (values.autoIncrement) {
    source = {ItemIdOrigin::kStepped, values.itemId, values.idStep};
    text = NextItemId(values.itemId, values.idStep);
  }
  unsigned long parsed = 0;
  if (Status id = CheckItemId(text, source); !id.ok() || !ParseItemId(text, parsed)) {
    PrintCommandMessage(err, id.message() + NoAnswerText());
    return kExitRefused;
  }
  from = static_cast<std::uint32_t>(parsed);
  return kExitDone;
}

}  // namespace

int RunNextIdCommand(const FormOptions& options, bool json, std::ostream& out, std::ostream& err) {
  FormValues values;
  if (int code = LoadCommandForm(options, values, err); code != kExitDone) return code;
  std::uint32_t from = 0;
  if (int code = StartingId(values, from, err); code != kExitDone) return code;

  // The server's own items count as taken, as a refused insert's suggestion skips them.
  ServerDatabase database;
  ServerDatabaseLook official;
  if (!values.serverFilePath.empty()) {
    official = database.Look(values.serverFilePath, values.settings);
  }
  if (!official.notice.empty()) PrintCommandMessage(err, official.notice);
  DuplicateIndex index;
  const Result<std::uint32_t> next =
      index.NextFreeId(values.serverFilePath, values.clientFilePath, from, official.takenIds());
  if (!next.ok()) {
    PrintCommandMessage(err, next.status.message());
    return kExitRefused;
  }
  // A free identifier the server cannot load is no answer: an insert would refuse it.
  const CodePageText answer(std::to_string(next.value));
  if (Status id = CheckItemId(answer, {ItemIdOrigin::kLoaded, {}, {}}); !id.ok()) {
    PrintCommandMessage(err, id.message() + NoAnswerText());
    return kExitRefused;
  }
  if (const Utf8Text memory = ItemIdMemoryNotice(answer); !memory.empty()) {
    PrintCommandMessage(err, memory);
  }
  if (json) {
    out << "{\"next_id\":" << answer << "}\n";
  } else {
    out << answer << '\n';
  }
  out.flush();
  return out ? kExitDone : kExitRefused;
}

}  // namespace itemsmith
