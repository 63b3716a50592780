#pragma once

// The tool's own settings: how it writes into and checks against an admin's real
// files. Saved in the configuration file's own section, set on the window's second
// page and by command-line options; part of every `FormValues` snapshot.

#include <string>

#include "platform/input_text.h"
#include "platform/text_types.h"

namespace itemsmith {

// How the client record spells its two name keys. `kFollowFile` looks at the target
// table (its loader and its records) and keeps the form's spelling when the file gives
// no evidence.
enum class ClientKeySpelling { kFollowFile, kFormSpelling, kDisplayName };

// Which of the server's item databases the server loads beside the import file.
enum class ServerEdition { kRenewal, kPreRenewal };

struct ToolSettings {
  ClientKeySpelling clientKeys = ClientKeySpelling::kFollowFile;
  // The server's `db` folder; empty: the folder above the server file's, when that
  // file is `.../db/import/item_db.yml`.
  NativePath serverDatabaseFolder;
  ServerEdition edition = ServerEdition::kRenewal;
  // Writing an Id or AegisName the server's official databases already define
  // replaces that item; allowed only when set.
  bool replaceOfficialItems = false;
  // How a lines file is read: detected, or forced.
  InputEncoding inputEncoding = InputEncoding::kDetect;

  bool operator==(const ToolSettings&) const = default;
};

}  // namespace itemsmith
