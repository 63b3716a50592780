// The server's own item files beside an import file: which files a server loads, what
// each defines, and that they are read once and again only after a change.

#include "validate/server_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/code_page.h"
#include "support/server_tree.h"
#include "validate/official_file.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

OfficialFile Parse(std::string_view bytes, size_t block) {
  OfficialFileParser parser;
  for (size_t at = 0; at < bytes.size(); at += block) parser.Feed(bytes.substr(at, block));
  return parser.Finish();
}

// "id@line aegis|name" for each entry.
std::string Entries(const OfficialFile& file) {
  std::string text;
  for (const OfficialEntry& e : file.entries) {
    text += std::to_string(e.id) + "@" + std::to_string(e.line) + " " + e.aegisName.bytes() + "|" +
            e.name.bytes() + "\n";
  }
  return text;
}

TEST(OfficialFile, ReadsEntriesAsTheServerDoesInBlocksOfAnySize) {
  const struct {
    const char* what;
    std::string bytes;
    std::string entries;
  } cases[] = {
      {"usable file: script text and quoted values", kUsableFile,
       "501@6 Red_Potion|Red Potion\n5010@12 Apple_Cap|Apple Cap\n5011@15 Pear's_Cap|Pear Cap\n"},
      {"line breaks with CR", kEquipFile, "1201@6 Knife|Knife\n77@9 QV700|Odd Cap\n"},
      {"byte order mark, list at the key's column, keys before Id, last line unended",
       "\xEF\xBB\xBF"
       "Body:\n- AegisName: First\n  Id: 3 # three\n- Id: 4\n  Name: Four",
       "3@3 First|\n4@4 |Four\n"},
      {"entries outside Body: and without an Id are none",
       "Header:\n  - Id: 1\nBody:\n  - AegisName: NoId\n  - Id: x2\n  - Id: 5\nOther:\n  - Id: 6\n",
       "5@6 |\n"},
      {"nested lists stay inside their entry",
       "Body:\n  - Id: 7\n    Jobs:\n      - Id: 8\n    AegisName: Seven\n", "7@2 Seven|\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const size_t block : {size_t{1}, size_t{7}, c.bytes.size() + 1}) {
      EXPECT_EQ(Entries(Parse(c.bytes, block)), c.entries) << "block " << block;
    }
  }
}

TEST(OfficialFile, ReadsFooterImportsWithTheirModes) {
  const OfficialFile file = Parse(ServerTree::RootFile(), 5);
  ASSERT_EQ(file.imports.size(), 3u);
  EXPECT_EQ(file.imports[0].path, "db/re/item_db_usable.yml");
  EXPECT_EQ(file.imports[0].mode, "");
  EXPECT_EQ(file.imports[1].mode, "Renewal");
  EXPECT_EQ(file.imports[2].path, "db/re/item_db_old.yml");
  EXPECT_EQ(file.imports[2].mode, "Prerenewal");
  EXPECT_TRUE(file.entries.empty());
}

TEST(ServerDatabase, FolderFromTheImportFileOrTheSettings) {
  ToolSettings named;
  named.serverDatabaseFolder = "/srv/ro/db/";
  const struct {
    const char* target;
    ToolSettings settings;
    const char* folder;
  } cases[] = {
      {"/srv/ro/db/import/item_db.yml", {}, "/srv/ro/db"},
      {"/srv/ro/db/import/item_db_custom.yml", {}, "/srv/ro/db"},
      {"db/import/item_db.yml", {}, "db"},
      {"/srv/ro/db/item_db.yml", {}, ""},
      {"/srv/ro/import/item_db.yml", {}, ""},
      {"/home/me/item_db.yml", {}, ""},
      {"/home/me/item_db.yml", named, "/srv/ro/db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerDatabaseFolder(c.target, c.settings), c.folder) << c.target;
  }
}

// "path:line" of the item defined for `id`, "" when none.
std::string WhereId(const ServerDatabaseLook& look, std::uint32_t id) {
  if (!look.items) return "no items";
  const OfficialItems::Found found = look.items->FindId(id);
  if (found.entry == nullptr) return "";
  return *found.path + ":" + std::to_string(found.entry->line);
}

TEST(ServerDatabase, LoadsTheEditionsFilesAndHonoursModes) {
  ServerTree tree;
  ServerDatabase database;
  ToolSettings renewal;
  const ServerDatabaseLook look = database.Look(tree.server, renewal);
  EXPECT_TRUE(look.notice.empty()) << look.notice;
  EXPECT_EQ(WhereId(look, 5010), tree.Path("db/re/item_db_usable.yml") + ":12");
  EXPECT_EQ(WhereId(look, 77), tree.Path("db/re/item_db_equip.yml") + ":9");
  EXPECT_EQ(WhereId(look, 8001), "");  // imported for pre-renewal only
  EXPECT_EQ(WhereId(look, 9001), "");
  EXPECT_EQ(WhereId(look, 9), "");  // script text
  ASSERT_NE(look.items->FindAegisName("apple_CAP").entry, nullptr);
  EXPECT_EQ(look.items->FindAegisName("apple_CAP").entry->id, 5010u);
  // 700 is taken by the name qv700 of item 77, in capitals there.
  for (const std::uint32_t id : {77u, 501u, 700u, 1201u, 5010u, 5011u}) {
    EXPECT_TRUE(std::binary_search(look.takenIds().begin(), look.takenIds().end(), id)) << id;
  }
  EXPECT_EQ(look.takenIds().size(), 6u);

  ToolSettings preRenewal;
  preRenewal.edition = ServerEdition::kPreRenewal;
  const ServerDatabaseLook pre = database.Look(tree.server, preRenewal);
  EXPECT_EQ(WhereId(pre, 9001), tree.Path("db/pre-re/item_db.yml") + ":5");
  EXPECT_EQ(WhereId(pre, 5010), "");
}

TEST(ServerDatabase, NoServerTreeMeansNoItemsAndNoNotice) {
  ServerTree tree;
  ServerDatabase database;
  const std::string outside = tree.Path("item_db.yml");
  WriteFile(outside, "Body:\n");
  EXPECT_FALSE(database.Look(outside, {}).items);
  // A db/import folder without the edition's item_db.yml is no server's either.
  fs::remove(tree.Path("db/re/item_db.yml"));
  const ServerDatabaseLook look = database.Look(tree.server, {});
  EXPECT_FALSE(look.items);
  EXPECT_TRUE(look.notice.empty());
}

TEST(ServerDatabase, UnreadableImportsAreNamedAndTheRestStillCounts) {
  ServerTree tree(ServerTree::RootFile() + "  - Path: db/re/item_db_gone.yml\n" +
                  "  - Path: db/re/\x1b[2Jcleared.yml\n");
  fs::remove(tree.Path("db/re/item_db_equip.yml"));
  fs::create_directory(tree.Path("db/re/item_db_equip.yml"));  // a folder in its place
  ServerDatabase database;
  const ServerDatabaseLook look = database.Look(tree.server, {});
  const std::string notice = look.notice;
  EXPECT_NE(notice.find(tree.Path("db/re/item_db_gone.yml")), std::string::npos) << notice;
  EXPECT_NE(notice.find(tree.Path("db/re/item_db_equip.yml")), std::string::npos) << notice;
  // A control byte from the file's text is shown, not sent to the terminal.
  EXPECT_NE(notice.find("db/re/\\x1b[2Jcleared.yml"), std::string::npos) << notice;
  EXPECT_EQ(notice.find('\x1b'), std::string::npos) << notice;
  EXPECT_EQ(WhereId(look, 5010), tree.Path("db/re/item_db_usable.yml") + ":12");
}

// The files are read once; a look after a change reads the changed file again.
TEST(ServerDatabase, KeepsWhatItReadUntilAFileChanges) {
  ServerTree tree;
  // A time of whole seconds, which every system's call can set back exactly (the C
  // runtime's on Windows keeps seconds alone).
  const std::string equip = tree.Path("db/re/item_db_equip.yml");
  const fs::file_time_type changedAt =
      std::chrono::floor<std::chrono::seconds>(fs::last_write_time(equip));
  fs::last_write_time(equip, changedAt);
  ServerDatabase database;
  const ServerDatabaseLook first = database.Look(tree.server, {});
  const ServerDatabaseLook again = database.Look(tree.server, {});
  EXPECT_EQ(first.items.get(), again.items.get());

  // Same inode, size and time of change: taken as unchanged, not read again.
  std::string renamed = kEquipFile;
  renamed.replace(renamed.find("Knife"), 5, "Spoon");
  { std::ofstream(equip, std::ios::binary | std::ios::in | std::ios::out) << renamed; }
  fs::last_write_time(equip, changedAt);
  EXPECT_NE(database.Look(tree.server, {}).items->FindAegisName("knife").entry, nullptr);
  fs::last_write_time(equip, changedAt + std::chrono::seconds(1));
  EXPECT_NE(database.Look(tree.server, {}).items->FindAegisName("spoon").entry, nullptr);

  WriteFile(tree.Path("db/re/item_db_equip.yml"),
            std::string(kEquipFile) + "  - Id: 1202\r\n    AegisName: Knife_\r\n");
  const ServerDatabaseLook changed = database.Look(tree.server, {});
  EXPECT_NE(changed.items.get(), first.items.get());
  EXPECT_EQ(WhereId(changed, 1202), tree.Path("db/re/item_db_equip.yml") + ":12");
  EXPECT_EQ(WhereId(first, 1202), "");  // an earlier look's items stay as they were
}

// Imports that name each other, or the target itself, end: each file is read once, and
// the target is left to its own check.
TEST(ServerDatabase, ImportCyclesAndTheTargetAreReadNoMoreThanOnce) {
  ServerTree tree(ServerTree::RootFile() + "  - Path: db/re/item_db.yml\n" +
                  "  - Path: db/import/item_db.yml\n");
  WriteFile(tree.server, "Body:\n  - Id: 42\n    AegisName: Mine\n");
  ServerDatabase database;
  const ServerDatabaseLook look = database.Look(tree.server, {});
  EXPECT_TRUE(look.notice.empty()) << look.notice;
  EXPECT_EQ(WhereId(look, 42), "");
  EXPECT_EQ(look.items->size(), 5u);
}

}  // namespace
}  // namespace itemsmith
