#pragma once

// The checks of a batch that look at the target files or at the built texts with the
// consumers' own rules. The batch runs each one that is set, in the order of the check
// pass (see batch_plan.h); an unset one passes. The window and the command line fill
// them from the same place, so both refuse the same batches.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "entries/placement.h"
#include "model/form_values.h"
#include "model/item_id_sequence.h"
#include "platform/status.h"
#include "platform/text_types.h"
#include "validate/client_loader_run.h"

namespace itemsmith {

enum class TargetFile { kClient, kServer };

// A round whose identifier or server name a target file already holds.
struct TakenRow {
  size_t row = 0;  // its position among the rows that were asked about
  Utf8Text note;   // what is taken, in which file and on which line
};

// What the item files the server loads beside the server file (validate/
// server_database.h) say about a batch's rows.
struct OfficialRows {
  std::vector<TakenRow> taken;      // refused: the identifier or the name is the server's
  std::vector<TakenRow> replacing;  // allowed by the settings: the server item it replaces
  Utf8Text notice;                  // the server's files that could not be read
};

struct BatchChecks {
  // Whether appending to the file at `path` would damage it (its tail, its kind). The
  // value is a notice to show with the result, empty when there is none.
  std::function<Result<Utf8Text>(NativePathView path, TargetFile file)> targetFile;

  // Where the entries go in the file at `path` (inside a closed item table, before a
  // server file's footer) and in what shape; unset, they are appended as built.
  std::function<Result<Placement>(NativePathView path, TargetFile file)> place;

  // Every row whose identifier or name is already in either target file. One call for
  // the whole batch, so each file is looked at once however many rows there are.
  std::function<Result<std::vector<TakenRow>>(NativePathView clientPath, NativePathView serverPath,
                                              const BatchItemIds& ids)>
      findTaken;

  // The rows against the server's own item files, when the form's server file lies in
  // a server's tree: one lookup per row, the files read once and kept.
  std::function<OfficialRows(const FormValues& form, const BatchItemIds& ids)> findOfficial;

  // Whether the built pair would load in the server and the client.
  std::function<Status(const FormValues& round, std::string_view clientRecord,
                       std::string_view serverEntry)>
      validatePair;

  // The spelling of the client record's name keys that the client file calls for (its
  // loader, its records), given the form's setting; unset, the setting as it stands.
  std::function<ClientKeySpelling(const FormValues& form)> clientKeys;

  // The client file's own loader, to run the batch's records through as the client will;
  // null when the file has none.
  std::function<std::unique_ptr<ClientLoaderBatch>(const FormValues& form)> clientLoader;

  // The server's rules that a round breaks without being refused (shown, not fatal).
  std::function<std::vector<Utf8Text>(const FormValues& round)> warnings;
};

}  // namespace itemsmith
