#pragma once

// A small server tree in a fresh folder: `db/re/item_db.yml` whose footer imports two
// files (and one only for the other edition), `db/pre-re/item_db.yml`, the import file
// `db/import/item_db.yml` as the server target and a client table beside the tree.

#include <filesystem>
#include <string>

#include "model/form_values.h"
#include "support/test_files.h"

namespace itemsmith {

inline constexpr const char* kTreeHeader = "Header:\n  Type: ITEM_DB\n  Version: 3\n";

// Lines: 1-3 header, 5 "Body:", 6 Id 501, 12 Id 5010, 15 Id 5011.
inline constexpr const char* kUsableFile =
    "Header:\n  Type: ITEM_DB\n  Version: 3\n\nBody:\n"
    "  - Id: 501\n"
    "    AegisName: Red_Potion\n"
    "    Name: Red Potion\n"
    "    Script: |\n"
    "      Id: 9\n"  // script text, not a key of the entry
    "      AegisName: Not_An_Item\n"
    "  - Id: 5010\n"
    "    AegisName: Apple_Cap\n"
    "    Name: \"Apple Cap\"  # quoted\n"
    "  - Id: 5011\n"
    "    AegisName: 'Pear''s_Cap'\n"
    "    Name: Pear Cap\n";

// Lines: 5 "Body:", 6 Id 1201, 9 Id 77 (whose name is ours for 700, in capitals).
inline constexpr const char* kEquipFile =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n"
    "  - Id: 1201\r\n"
    "    AegisName: Knife\r\n"
    "    Name: Knife\r\n"
    "  - Id: 77\r\n"
    "    AegisName: QV700\r\n"
    "    Name: Odd Cap\r\n";

struct ServerTree {
  explicit ServerTree(std::string rootFile = RootFile()) {
    namespace fs = std::filesystem;
    for (const char* folder : {"/db/re", "/db/pre-re", "/db/import"}) {
      fs::create_directories(temp.path + folder);
    }
    WriteFile(Path("db/re/item_db.yml"), rootFile);
    WriteFile(Path("db/re/item_db_usable.yml"), kUsableFile);
    WriteFile(Path("db/re/item_db_equip.yml"), kEquipFile);
    WriteFile(Path("db/re/item_db_old.yml"),
              std::string(kTreeHeader) + "Body:\n  - Id: 8001\n    AegisName: Old\n");
    WriteFile(Path("db/pre-re/item_db.yml"),
              std::string(kTreeHeader) +
                  "Body:\n  - Id: 9001\n    AegisName: Pre_Only\n    Name: Pre Item\n");
    WriteFile(server, "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n");
    WriteFile(client, "tbl = {\r\n");
  }

  // Imports both renewal files; the third is for the pre-renewal edition only.
  static std::string RootFile() {
    return std::string(kTreeHeader) +
           "\nFooter:\n  Imports:\n"
           "  - Path: db/re/item_db_usable.yml\n"
           "  - Path: db/re/item_db_equip.yml\n"
           "    Mode: Renewal\n"
           "  - Path: db/re/item_db_old.yml\n"
           "    Mode: Prerenewal\n";
  }

  std::string Path(const std::string& relative) const { return temp.path + "/" + relative; }

  FormValues Form() const {
    FormValues values = DefaultFormValues();
    values.serverFilePath = server;
    values.clientFilePath = client;
    return values;
  }

  TempFolder temp;
  std::string server = temp.path + "/db/import/item_db.yml";
  std::string client = temp.path + "/itemInfo_Sak.lub";
};

}  // namespace itemsmith
