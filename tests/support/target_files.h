#pragma once

// The two target files in a fresh folder, and the form's values naming them: the start
// of tests that insert, run a batch or call the command line.

#include <string>
#include <string_view>

#include "model/form_values.h"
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
  void NameOn(FormValues& values) const {
    values.clientFilePath = client;
    values.serverFilePath = server;
  }
  // The form as start-up lays it out, naming both files.
  FormValues Form() const {
    FormValues values = DefaultFormValues();
    NameOn(values);
    return values;
  }
  std::string Client() const { return ReadFile(client); }
  std::string Server() const { return ReadFile(server); }

  TempFolder temp;
  std::string client;
  std::string server;
};

}  // namespace itemsmith
