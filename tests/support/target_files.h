#pragma once

// The two target files in a fresh folder, and a form that names them: the start of
// tests that insert, run a batch or call the command line.

#include <string>
#include <string_view>

#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/memory_form.h"
#include "support/test_files.h"

namespace itemsmith {

// What each target file holds before a test writes to it.
inline constexpr const char* kClientStart = "tbl = {\r\n";
inline constexpr const char* kServerStart = "Body:\r\n";

struct TargetFiles {
  explicit TargetFiles(std::string_view clientText = kClientStart,
                       std::string_view serverText = kServerStart)
      : client(temp.path + "/itemInfo_Sak.lub"), server(temp.path + "/item_db.yml") {
    WriteFile(client, clientText);
    WriteFile(server, serverText);
  }
  void NameOn(MemoryForm& form) const {
    form.SetText(controls::kClientFilePath, client);
    form.SetText(controls::kServerFilePath, server);
  }
  std::string Client() const { return ReadFile(client); }
  std::string Server() const { return ReadFile(server); }

  TempFolder temp;
  std::string client;
  std::string server;
};

// The type lists as the window lays them out at start, for the first main type.
inline void LayOutLists(MemoryForm& form) {
  form.ListReplaceItems(controls::kMainType, MainTypeCatalog());
  form.ListReplaceItems(controls::kSubType, SubtypeCatalogFor(0));
  form.ListReplaceItems(controls::kLocation, LocationCatalogFor(0));
}

}  // namespace itemsmith
