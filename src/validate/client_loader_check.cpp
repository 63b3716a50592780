/*
 * Asks the target client file's shape, through TargetShapes, for the key spelling new records get
 * and for a loader to run them through. Each lookup falls back to the form's spelling or to no
 * loader when the file has no path, its shape cannot be read, or it lacks what is needed.
 * JudgeLoaderVerdict sorts a loader run into a refusal, a notice or nothing, and
 * CheckRecordThroughLoader chains all of this for one record.
 */
#include "validate/client_loader_check.h"

#include <algorithm>
#include <string>

#include "entries/client_key_spelling.h"
#include "platform/code_page.h"
#include "validate/file_reading.h"
#include "validate/loader_registrations.h"

namespace itemsmith {
namespace {

// The last records before the insertion point: enough of them to show the keys they use.
std::string RecordsBefore(NativePathView path, std::uint64_t insertOffset) {
  ReadOnlyFile file;
  // Any open or read failure gives an empty sample, so the spelling is resolved without record
  // evidence.
  if (!file.Open(path).ok()) return {};
  // Clamped to insertOffset so the read never starts before the file's first byte: with
  // insertOffset 100 and a larger evidence size, bytes 0 to 100 are read.
  const std::uint64_t length = std::min<std::uint64_t>(insertOffset, kSpellingEvidenceBytes);
  std::string sample;
  if (!file.ReadAt(insertOffset - length, length, sample).ok()) return {};
  return sample;
}

}  // namespace

ClientKeySpelling ClientKeysForTarget(TargetShapes& shapes, const FormValues& values) {
  const ClientKeySpelling setting = values.settings.clientKeys;
  // A forced setting, or no client file, needs nothing from the file.
  if (setting != ClientKeySpelling::kFollowFile || values.clientFilePath.empty()) {
    return ResolveClientKeySpelling(setting, {}, {});
  }
  const Result<ClientTableShape> shape = shapes.Client(values.clientFilePath);
  if (!shape.ok() || shape.value.kind == ClientTableKind::kEmpty) {
    return ResolveClientKeySpelling(setting, {}, {});
  }
  // Only a closed table's trailer is loader text; other kinds give an empty loader.
  const std::string_view loader = shape.value.kind == ClientTableKind::kClosedTable
                                      ? std::string_view(shape.value.trailer)
                                      : std::string_view();
  return ResolveClientKeySpelling(setting, loader,
                                  RecordsBefore(values.clientFilePath, shape.value.insertOffset));
}

std::unique_ptr<ClientLoaderBatch> TargetClientLoader(TargetShapes& shapes,
                                                      const FormValues& values) {
  if (values.clientFilePath.empty()) return nullptr;
  const Result<ClientTableShape> shape = shapes.Client(values.clientFilePath);
  if (!shape.ok() || shape.value.kind != ClientTableKind::kClosedTable) return nullptr;
  // Copied by the batch: the shape's strings do not outlive this call.
  return std::make_unique<ClientLoaderBatch>(
      ClientLoader{shape.value.tableName, shape.value.trailer, 1});
}

LoaderJudgement JudgeLoaderVerdict(const LoaderVerdict& verdict) {
  // Ok and a bad table name give neither refusal nor notice; any code but kNotFound refuses.
  if (verdict.status.ok() || verdict.status.code() == ToolError::kInvalidInput) return {};
  if (verdict.status.code() != ToolError::kNotFound) return {verdict.status, {}};
  static const Utf8Text kNoLoader = NoLoaderEntry().message();
  if (verdict.status.message() == kNoLoader) return {};
  return {Status::Ok(), verdict.status.message() + Utf8Text("；新记录未经它读回，照常写入")};
}

LoaderJudgement CheckRecordThroughLoader(TargetShapes& shapes, const FormValues& values,
                                         std::string_view clientRecord) {
  const std::optional<ExpectedClientItem> expected = ExpectedClientItemOf(values);
  if (!expected) return {};  // an identifier the other checks refuse
  std::unique_ptr<ClientLoaderBatch> loader = TargetClientLoader(shapes, values);
  if (!loader) return {};
  const LoaderVerdict added = loader->Add(*expected, clientRecord);
  // One record cannot fill a chunk, so Add only queues it and Finish runs the loader; a failing
  // Add is judged as it stands.
  return JudgeLoaderVerdict(added.status.ok() ? loader->Finish() : added);
}

}  // namespace itemsmith
