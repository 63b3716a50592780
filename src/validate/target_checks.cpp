#include "validate/target_checks.h"

#include <cerrno>
#include <utility>

#include "entries/not_written.h"
#include "platform/code_page.h"
#include "validate/entry_validation.h"
#include "validate/server_rules.h"

namespace itemsmith {
namespace {

// A target that the append cannot open either: no such file, a folder, a device or a
// pipe, an impossible name. The append says so for that file and still writes the
// other, so the checks leave it out rather than refuse both.
bool IsAbsentTarget(std::string_view path, const Status& failure) {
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

  if (Status taken = checks.identifiers.CheckFormIdentifiers(lookup); !taken.ok()) {
    result.refusal = NothingWritten(std::move(taken));
    return result;
  }
  if (Status valid = ValidateEntryPair(values, clientRecord, serverEntry); !valid.ok()) {
    result.refusal = std::move(valid);
    return result;
  }
  ServerRuleReport rules = CheckServerRules(values);
  if (!rules.summary.empty()) result.notices.push_back(std::move(rules.summary));
  return result;
}

}  // namespace itemsmith
