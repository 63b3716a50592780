#pragma once

// The item databases a server loads beside its import file. A server built for the
// renewal edition loads `db/re/item_db.yml`, every file its "Footer:" imports (their
// own imports too, in that order), then `db/import/item_db.yml`; the pre-renewal
// edition loads `db/pre-re/` instead. An identifier written to the import file that one
// of those files already defines replaces that item, and an internal name they already
// use makes the server skip the new entry. These files are read once and kept; a look
// reads a file again only when its identity, size or time of change differs.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/tool_settings.h"
#include "platform/text_types.h"
#include "validate/file_reading.h"
#include "validate/official_file.h"

namespace itemsmith {

// One look's items of all the server's files, read-only and shared: lookups need no lock.
class OfficialItems {
 public:
  struct Found {
    const OfficialEntry* entry = nullptr;
    const NativePath* path = nullptr;  // the file that defines it
  };

  // The files in the order the server loads them, each with what it defines.
  explicit OfficialItems(
      std::vector<std::pair<NativePath, std::shared_ptr<const OfficialFile>>> files);

  // The item defined first for `id`; no entry when there is none.
  Found FindId(std::uint32_t id) const;
  // The item that uses `aegisName`, compared without regard to case as the server does.
  Found FindAegisName(std::string_view aegisName) const;
  // Every identifier our own entries cannot take, rising: the items' identifiers and
  // those whose internal name (kAegisNamePrefix + identifier) an item already uses.
  std::span<const std::uint32_t> takenIds() const { return takenIds_; }
  size_t size() const { return byId_.size(); }

 private:
  std::vector<std::pair<NativePath, std::shared_ptr<const OfficialFile>>> files_;
  // Internal names compare without regard to ASCII case; the keys point into `files_`.
  struct FoldedHash {
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::unordered_map<std::uint32_t, Found> byId_;
  std::unordered_map<std::string_view, Found, FoldedHash, FoldedEqual> byAegisName_;
  std::vector<std::uint32_t> takenIds_;
};

struct ServerDatabaseLook {
  // Null when the server file lies in no server's tree: nothing to check against.
  std::shared_ptr<const OfficialItems> items;
  // The official files that could not be read, one notice for all; empty when none.
  Utf8Text notice;

  std::span<const std::uint32_t> takenIds() const {
    return items ? items->takenIds() : std::span<const std::uint32_t>();
  }
};

// The server's `db` folder for a server target: `settings.serverDatabaseFolder` when
// set, else the folder two above a file in `.../db/import/`; empty when neither.
NativePath ServerDatabaseFolder(NativePathView serverFilePath, const ToolSettings& settings);

// A path to one of these files as a message shows it: as it is, unless an import's text
// brought control bytes into it, which are then shown escaped ("\t", "\x1b").
Utf8Text ShownServerFilePath(NativePathView path);

// Safe to share between threads.
class ServerDatabase {
 public:
  // The items the server loads beside `serverFilePath` in `settings.edition`. A tree
  // without the edition's `item_db.yml` is none of a server's: no items, no notice. A
  // file that cannot be read is left out and named in the notice. The target itself is
  // left out when an import names it: its own check covers it.
  ServerDatabaseLook Look(NativePathView serverFilePath, const ToolSettings& settings);

 private:
  struct Kept {
    FileIdentity identity;
    std::shared_ptr<const OfficialFile> file;
  };
  struct Walk;

  void Visit(Walk& walk, const std::string& path, bool isRoot);

  std::mutex mutex_;
  std::map<std::string, Kept> files_;
  // The files the last items were made from, with their identities then.
  std::vector<std::pair<std::string, FileIdentity>> madeFrom_;
  std::shared_ptr<const OfficialItems> items_;
};

}  // namespace itemsmith
