// Writing inside real files: records go before a closed item table's closing brace,
// server entries before a footer or under a "Body:" line added after the header, in the
// file's own line ends and indentation. Every other byte stays; the result loads in the
// client's Lua and the server's YAML reader; an undo gives back the very bytes.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <lua5.1/lua.hpp>
#include <string>
#include <vector>

#include "entries/append_journal.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/tracked_append.h"
#include "platform/code_page.h"
#include "platform/posix_file.h"
#include "support/client_loader_text.h"
#include "support/notice_recorder.h"
#include "support/target_files.h"
#include "tool/checked_insert.h"
#include "validate/client_table_shape.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

constexpr const char* kRecord501 = "\t[501] = {\r\n\t\tidentifiedDisplayName = \"A\",\r\n\t},\r\n";
constexpr const char* kServerWithEntry =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n"
    "  - Id: 501\r\n    AegisName: qv501\r\n    Name: Old\r\n";

// Runs `text` in Lua 5.1 as the client does; answers the error, or empty when the table
// `name` holds both 501 and `id` as tables.
std::string LoadsInLua(std::string text, const std::string& name, int id) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // the client skips it
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  std::string error;
  if (luaL_loadbuffer(lua, text.data(), text.size(), "item table") != 0 ||
      lua_pcall(lua, 0, 0, 0) != 0) {
    error = lua_tostring(lua, -1);
  } else {
    lua_getglobal(lua, name.c_str());
    for (const int key : {501, id}) {
      lua_pushinteger(lua, key);
      lua_gettable(lua, -2);
      if (!lua_istable(lua, -1)) error += "no record " + std::to_string(key) + " ";
      lua_pop(lua, 1);
    }
  }
  lua_close(lua);
  return error;
}

struct Written {
  std::string before;
  std::string after;
  std::vector<std::string> notices;
};

// One checked press of item `id` into the files, then (when `undo`) its undo.
struct Tool {
  Written Press(TargetFiles& files, bool client, int id) {
    Written written{client ? files.Client() : files.Server(), {}, {}};
    FormValues form = files.Form();
    form.itemId = CodePageText(std::to_string(id));
    NoticeRecorder notices;
    {
      EntryWriter writer(notices, &log, files.temp.path + "/state");
      PressInsert(form, writer, checks, notices);
      writer.Drain();
    }
    written.after = client ? files.Client() : files.Server();
    written.notices = notices.notices();
    return written;
  }
  TargetChecks checks;
  LastWriteLog log;
};

// The insertion kept every byte before `at` and the trailer after it.
void ExpectOnlyInserted(const std::string& before, const std::string& after, size_t at) {
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, at), before.substr(0, at));
  EXPECT_EQ(after.substr(after.size() - (before.size() - at)), before.substr(at));
}

struct ClientCase {
  const char* what;
  std::string content;
  std::string tableName = "tbl";
  bool needsComma = false;
  bool lf = false;
  bool bom = false;
};

std::vector<ClientCase> ClientCases() {
  const std::string table = std::string("tbl = {\r\n") + kRecord501 + "}\r\n";
  return {
      {"a loader assigned to main", table + "\r\n" + ClientLoaderText()},
      {"function main() and main_server()",
       "tbl_custom = {\r\n" + std::string(kRecord501) + "}\r\n\r\n" +
           ClientLoaderText("tbl_custom", "\r\n", false) +
           "function main_server()\r\n\treturn true\r\nend\r\n",
       "tbl_custom"},
      {"a last record without its comma",
       "tbl = {\r\n\t[501] = {\r\n\t\tidentifiedDisplayName = \"A\",\r\n\t}\r\n}\r\n", "tbl", true},
      {"a table on one line", "tbl = { [501] = { identifiedDisplayName = \"A\" } }", "tbl", true},
      {"braces in strings, long strings and comments",
       "tbl = {\r\n\t[501] = { a = \"}\", b = '}', c = [==[ }]] ]==] }, -- }\r\n\t--[[ } ]]\r\n}"
       "\r\nfunction CheckItem(k, v) return \"}\" end\r\n"
       "for k, v in pairs(tbl) do CheckItem(k, v) end -- done }\r\n"},
      {"a function's table and a settings table before the item table",
       "local function helper()\r\n\tlocal t = {}\r\n\tif t then return t end\r\nend\r\n"
       "settings = { debug = false }\r\ntbl = {\r\n" +
           std::string(kRecord501) + "}\r\n" + ClientLoaderText()},
      {"LF only, with a byte order mark",
       "\xEF\xBB\xBFtbl = {\n\t[501] = {\n\t\tidentifiedDisplayName = \"A\",\n\t},\n}\n" +
           ClientLoaderText("tbl", "\n"),
       "tbl", false, true, true},
  };
}

TEST(InsideWrite, ClientTableShapeIsFoundAsLuaReadsIt) {
  for (const ClientCase& c : ClientCases()) {
    SCOPED_TRACE(c.what);
    TargetFiles files(c.content);
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(files.client).ok());
    const Result<ClientTableShape> shape = FindClientTableShape(file, files.client);
    ASSERT_TRUE(shape.ok()) << shape.status.message();
    EXPECT_EQ(shape.value.kind, ClientTableKind::kClosedTable);
    EXPECT_EQ(shape.value.tableName, c.tableName);
    EXPECT_EQ(shape.value.needsComma, c.needsComma);
    EXPECT_EQ(shape.value.lineEnd == LineEnd::kLf, c.lf);
    EXPECT_EQ(shape.value.bom, c.bom);
    EXPECT_EQ(c.content[shape.value.closingBrace], '}');
    EXPECT_EQ(shape.value.trailer, c.content.substr(shape.value.insertOffset));
  }
}

TEST(InsideWrite, ClientRecordsGoInsideTheTableAndUndoGivesTheBytesBack) {
  for (const ClientCase& c : ClientCases()) {
    SCOPED_TRACE(c.what);
    TargetFiles files(c.content);
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(files.client).ok());
    const size_t at = FindClientTableShape(file, files.client).value.insertOffset;
    Tool tool;
    const Written first = tool.Press(files, true, 700);
    ExpectOnlyInserted(first.before, first.after, at);
    EXPECT_EQ(LoadsInLua(first.after, c.tableName, 700), "");
    if (c.lf) {
      EXPECT_EQ(first.after.find('\r'), std::string::npos);
    }
    // The next press follows the remembered shape; a fresh look places it the same.
    const Written second = tool.Press(files, true, 701);
    EXPECT_EQ(LoadsInLua(second.after, c.tableName, 701), "");
    TargetFiles fresh(c.content);
    Tool once;
    once.Press(fresh, true, 700);
    Tool again;
    EXPECT_EQ(again.Press(fresh, true, 701).after, second.after);
    // Undo takes back the last press exactly.
    ASSERT_TRUE(tool.log.UndoLast().ok());
    EXPECT_EQ(files.Client(), first.after);
  }
}

struct ServerCase {
  const char* what;
  std::string content;
  std::string entryIndent;  // before "- Id: 700"
  bool lf = false;
  bool bodyAdded = false;
};

std::vector<ServerCase> ServerCases() {
  const std::string footer = "\r\nFooter:\r\n  Imports:\r\n    - Path: db/import/item_db.yml\r\n";
  // The shape of the server's own import template: a header and a commented "#Body:".
  const std::string importTemplate =
      "# This file is a part of the server.\r\n#\r\n"
      "###########################################################################\r\n"
      "# Item Database\r\n"
      "###########################################################################\r\n\r\n"
      "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\n#Body:\r\n";
  return {
      {"Body: then Footer:", kServerWithEntry + footer, "  "},
      {"the import template with #Body:", importTemplate, "  ", false, true},
      {"Header: and Footer: without Body:",
       "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n" + footer, "  ", false, true},
      {"four blanks before the entries, LF only",
       "Header:\n  Type: ITEM_DB\n  Version: 3\n\nBody:\n    - Id: 501\n      AegisName: qv501\n"
       "      Name: Old\n",
       "    ", true},
      {"four blanks and a footer, LF only",
       "Body:\n    - Id: 501\n      AegisName: qv501\n      Name: Old\n\nFooter:\n  Imports:\n"
       "    - Path: x.yml\n",
       "    ", true},
  };
}

TEST(InsideWrite, ServerEntriesGoUnderBodyInTheFilesShape) {
  for (const ServerCase& c : ServerCases()) {
    SCOPED_TRACE(c.what);
    TargetFiles files(kClientStart, c.content);
    Tool tool;
    const Written first = tool.Press(files, false, 700);
    const Written second = tool.Press(files, false, 701);
    const std::string& text = second.after;
    YAML::Node root = YAML::Load(text);
    ASSERT_TRUE(root["Body"].IsSequence()) << text;
    std::vector<int> ids;
    for (const YAML::Node& entry : root["Body"]) ids.push_back(entry["Id"].as<int>());
    EXPECT_EQ(ids.back(), 701) << text;
    EXPECT_EQ(ids[ids.size() - 2], 700) << text;
    EXPECT_EQ(root["Footer"].IsDefined(), c.content.find("Footer:") != std::string::npos);
    EXPECT_NE(text.find("\n" + c.entryIndent + "- Id: 700"), std::string::npos) << text;
    if (c.lf) {
      EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    }
    bool said = false;
    for (const std::string& notice : first.notices) {
      said = said || notice.find("已加入一行“Body:”") != std::string::npos;
    }
    EXPECT_EQ(said, c.bodyAdded);
    // The old bytes before the insertion and after it are all still there, in order.
    const size_t footerAt = c.content.find("\nFooter:");
    if (footerAt != std::string::npos) {
      EXPECT_EQ(text.substr(text.size() - (c.content.size() - footerAt)),
                c.content.substr(footerAt));
    }
    // A fresh look at the file after the first press places the second the same way.
    TargetFiles fresh(kClientStart, c.content);
    Tool once;
    once.Press(fresh, false, 700);
    Tool again;
    EXPECT_EQ(again.Press(fresh, false, 701).after, text);
    ASSERT_TRUE(tool.log.UndoLast().ok());
    EXPECT_EQ(files.Server(), first.after);
  }
}

// Line of the first "[id] = {" in `text`, from 1.
size_t LineOf(const std::string& text, int id) {
  const size_t at = text.find("[" + std::to_string(id) + "] = {");
  return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) +
         1;
}

// The identifier index learns of an insertion without reading the file whole, and
// still names the lines that moved behind it.
TEST(InsideWrite, IdentifierIndexFollowsAnInsertion) {
  const std::string content = std::string("tbl = {\r\n") + kRecord501 + "}\r\n" +
                              ClientLoaderText("tbl", "\r\n", false) +
                              "other = {\r\n\t[900] = {},\r\n}\r\n";
  TargetFiles files(content);
  Tool tool;
  const Written first = tool.Press(files, true, 700);
  ASSERT_NE(first.after, first.before);
  // The press's check brought the index up to date before the write; the next look
  // follows the insertion. It answers as an index that reads the file anew.
  const IdentifierCandidate candidates[] = {
      {900, CodePageText("qv900")}, {501, CodePageText("qv501")}, {701, CodePageText("qv701")}};
  const auto followed =
      tool.checks.identifiers.FindDuplicates(files.server, files.client, candidates);
  DuplicateIndex fresh;
  const auto read = fresh.FindDuplicates(files.server, files.client, candidates);
  ASSERT_TRUE(followed.ok() && read.ok());
  ASSERT_EQ(followed.value.size(), 2u);
  ASSERT_EQ(read.value.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(followed.value[k].path, files.client);
    EXPECT_EQ(followed.value[k].line, read.value[k].line);
    EXPECT_EQ(followed.value[k].line, LineOf(first.after, k == 0 ? 900 : 501));
  }
}

#ifndef _WIN32  // a file-size limit in a forked child: POSIX's alone
// An insertion that fails part-way (the file size limit) puts the trailer back: the
// file holds exactly its old bytes, and the failure says so.
TEST(InsideWrite, FailedInsertionLeavesTheFileAsItWas) {
  const std::string content = std::string("tbl = {\r\n") + kRecord501 + "}\r\nmain = 1\r\n";
  TargetFiles files(content);
  const size_t at = content.find("},\r\n}") + 2;
  const pid_t child = ::fork();
  if (child == 0) {
    IgnoreFileSizeSignal();
    const rlimit small{static_cast<rlim_t>(content.size() + 64), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &small);
    Result<TargetLocks> locks = TargetLocks::Take({files.client});
    const std::string tail = content.substr(at);
    const Result<AppendRecord> written =
        InsertChunks(locks.value.at(0), at, tail, OneChunk(std::string(4096, 'x')));
    const bool putBack = !written.ok() && written.status.code() == std::errc::file_too_large &&
                         files.Client() == content &&
                         written.status.message().find("文件保持原样") != std::string::npos;
    ::_exit(putBack ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(files.Client(), content);
}
#endif

// A journal of an insertion keeps its point and trailer, whatever bytes it holds.
TEST(InsideWrite, JournalKeepsTheInsertionPointAndTrailer) {
  JournalFile file{"/a/itemInfo.lub", 120, 40, true, 7, 9};
  file.inside = true;
  file.insertAt = 100;
  file.trailer = "\r\n}\nend\n3 4 5 /x\n";
  const Result<std::string> text = JournalText({42, {file, {"/a/item_db.yml", 5, 6, true, 7, 8}}});
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(text.value.starts_with("itemsmith batch journal 3\n"));
  const Result<Journal> read = ParseJournal(text.value);
  ASSERT_TRUE(read.ok()) << text.value;
  ASSERT_EQ(read.value.files.size(), 2u);
  EXPECT_TRUE(read.value.files[0].inside);
  EXPECT_EQ(read.value.files[0].insertAt, 100u);
  EXPECT_EQ(read.value.files[0].trailer, file.trailer);
  EXPECT_EQ(read.value.files[0].sizeBefore, 120u);
  EXPECT_FALSE(read.value.files[1].inside);
  EXPECT_EQ(read.value.files[1].path, "/a/item_db.yml");
  // A trailer cut short is no whole journal.
  std::string cut = text.value;
  cut.erase(cut.find("end\n3"), 4);
  EXPECT_FALSE(ParseJournal(cut).ok());
}

TEST(InsideWrite, CompiledTableIsRefusedWithWhatToDo) {
  TargetFiles files(std::string("\x1bLuaQ\x00\x01\x04\x08", 8), kServerWithEntry);
  Tool tool;
  const Written written = tool.Press(files, true, 700);
  EXPECT_EQ(written.after, written.before);
  ASSERT_FALSE(written.notices.empty());
  const std::string said = written.notices.back();
  EXPECT_NE(said.find("编译过的 Lua 文件"), std::string::npos) << said;
  EXPECT_NE(said.find(".lua"), std::string::npos) << said;
  EXPECT_EQ(files.Server(), kServerWithEntry);
}

}  // namespace
}  // namespace itemsmith
