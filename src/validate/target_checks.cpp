#include "validate/target_checks.h"

#include <cerrno>
#include <utility>

#include "entries/item_id_rule.h"
#include "entries/not_written.h"
#include "platform/code_page.h"
#include "validate/client_loader_check.h"
#include "validate/entry_validation.h"
#include "validate/official_items_check.h"
#include "validate/server_rules.h"

namespace itemsmith {
namespace {

// A target that the append cannot open either: no such file, a folder, a device or a
// pipe, an impossible name. The append says so for that file and still writes the
// other, so the checks leave it out rather than refuse both.
bool IsAbsentTarget(NativePathView path, const Status& failure) {
  if (path.empty()) return true;
  if (failure.code().category() != std::generic_category()) return false;
  switch (failure.code().value()) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EINVAL:
    case ENAMETOOLONG:
      return true;
    default:
      return false;
  }
}

// A file that could not be read is refused like a bad one: what it holds is unknown.
Status NothingWritten(Status failure) {
  if (failure.code().category() != std::generic_category()) return failure;
  return Status(failure.code(), failure.message() + NotWrittenText(NotWritten::kBothFiles));
}

// The identifier and internal name against the target files that can be written
// (`lookup`'s paths), then against the server's own files when the server file lies in
// a server's tree. A refusal's next free identifier skips the server's items too.
// `replacing` names the server's item the write replaces, when the settings allow it.
Status CheckIdentifiers(TargetChecks& checks, const FormValues& values, const FormValues& lookup,
                        std::vector<Utf8Text>& notices, Utf8Text& replacing) {
  ServerDatabaseLook official;
  if (!lookup.serverFilePath.empty()) {
    official = checks.serverDatabase.Look(lookup.serverFilePath, values.settings);
  }
  if (!official.notice.empty()) notices.push_back(std::move(official.notice));
  if (Status taken = checks.identifiers.CheckFormIdentifiers(lookup, official.takenIds());
      !taken.ok()) {
    return NothingWritten(std::move(taken));
  }
  if (!official.items) return Status::Ok();
  OfficialItemsCheck replaced =
      CheckFormAgainstOfficialItems(*official.items, lookup, checks.identifiers);
  replacing = std::move(replaced.notice);
  return std::move(replaced.refusal);
}

}  // namespace

PairCheck CheckPairForTargets(TargetChecks& checks, const FormValues& values,
                              std::string_view clientRecord, std::string_view serverEntry) {
  PairCheck result;
  // The identifiers are looked up only in the targets that can be written.
  FormValues lookup = values;

  Result<ServerFileShape> server = checks.shapes.Server(values.serverFilePath);
  if (!server.ok()) {
    if (!IsAbsentTarget(values.serverFilePath, server.status)) {
      result.refusal = NothingWritten(std::move(server.status));
      return result;
    }
    lookup.serverFilePath.clear();
  } else if (server.value.kind == ServerFileKind::kNoHeader &&
             checks.headerNotices.FirstTime(values.serverFilePath)) {
    result.notices.push_back(NoHeaderNotice(values.serverFilePath));
  }

  if (Result<ClientTableShape> client = checks.shapes.Client(values.clientFilePath); !client.ok()) {
    if (!IsAbsentTarget(values.clientFilePath, client.status)) {
      result.refusal = NothingWritten(std::move(client.status));
      return result;
    }
    lookup.clientFilePath.clear();
  }

  Utf8Text replacing;
  if (Status taken = CheckIdentifiers(checks, values, lookup, result.notices, replacing);
      !taken.ok()) {
    result.refusal = std::move(taken);
    return result;
  }
  if (Status valid = ValidateEntryPair(values, clientRecord, serverEntry); !valid.ok()) {
    result.refusal = std::move(valid);
    return result;
  }
  if (!lookup.clientFilePath.empty()) {
    LoaderJudgement loaded = CheckRecordThroughLoader(checks.shapes, values, clientRecord);
    if (!loaded.refusal.ok()) {
      result.refusal = std::move(loaded.refusal);
      return result;
    }
    if (!loaded.notice.empty()) result.notices.push_back(std::move(loaded.notice));
  }
  // Told only once nothing refuses the write.
  if (!replacing.empty()) result.notices.push_back(std::move(replacing));
  ServerRuleReport rules = CheckServerRules(values);
  if (!rules.summary.empty()) result.notices.push_back(std::move(rules.summary));
  if (Utf8Text memory = ItemIdMemoryNotice(values.itemId); !memory.empty()) {
    result.notices.push_back(std::move(memory));
  }
  return result;
}

}  // namespace itemsmith
