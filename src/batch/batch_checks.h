#pragma once

// The checks of a batch that look at the target files or at the built texts with the
// consumers' own rules. The batch runs each one that is set, in the order of the check
// pass (see batch_plan.h); an unset one passes. The window and the command line fill
// them from the same place, so both refuse the same batches.

#include <functional>
#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

enum class TargetFile { kClient, kServer };

// Says whether one round's identifier or name is already taken in one target file: an
// empty answer when it is free, else what is taken and where.
using TakenInFile = std::function<CodePageText(const FormValues& round)>;

struct BatchChecks {
  // Whether appending to the file at `path` would damage it (its tail, its kind).
  std::function<Status(std::string_view path, TargetFile file)> targetFile;

  // Reads one target file once and answers, per round, what it already holds.
  std::function<Result<TakenInFile>(std::string_view path, TargetFile file)> indexFile;

  // Whether the built pair would load in the server and the client.
  std::function<Status(const FormValues& round, std::string_view clientRecord,
                       std::string_view serverEntry)>
      validatePair;

  // The server's rules that a round breaks without being refused (shown, not fatal).
  std::function<std::vector<CodePageText>(const FormValues& round)> warnings;
};

}  // namespace itemsmith
