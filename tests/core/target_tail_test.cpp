/*
 * Exercises the two checks that judge the end of a target file before anything is appended.
 * CheckServerFileTail lets the last top-level line decide, and an accepted file may come with a
 * header notice that HeaderNoticeMemory gives once per path. CheckClientFileTail lets the last Lua
 * token decide. Each case writes a file to a temporary folder, runs a check and compares the
 * outcome, the error code and the parts a refusal must quote. Content refusals carry
 * ToolError::kBadTargetFile, while files that cannot be read get their errno code.
 */
#include "validate/target_tail.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/code_page.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

// One case: `accepted` is the expected outcome, and every string in `mentions` must appear in the
// refusal. `notice` is only looked at for accepted files.
struct TailCase {
  const char* name;
  std::string content;
  bool accepted;
  bool notice = false;                     // accepted with the missing-header notice
  std::vector<const char*> mentions = {};  // parts of the refusal
};

TEST(ServerFileTail, LastTopLevelLineDecides) {
  const std::string header = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\n";
  const std::string entry = "\r\n  - Id: 1\r\n    AegisName: a\r\n    Name: \"A\"";
  const TailCase cases[] = {
      {"Body: with entries", header + "Body:" + entry + "\r\n", true},
      {"Body: as the last bytes", header + "Body:", true},
      {"Body: with a comment and trailing comments", "Body:  # items\r\n#end\r\n\r\n", true},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "Body:\n",
       true},
      {"empty file", "", true, true},
      {"comments and blanks only", "# items\r\n\r\n#\r\n", true, true},
      {"indented entries only", entry + entry, true, true},
      // Entries go before the footer; a "Body:" line goes in after a lone header.
      {"Footer: after Body:",
       header + "Body:" + entry + "\r\nFooter:\r\n  Imports:\r\n    - Path: x.yml\r\n", true},
      {"#Body: with nothing after it", header + "#Body:\r\n", true},
      {"Footer: after another key",
       header + "Other:\r\n  x: 1\r\nFooter:\r\n",
       false,
       false,
       {"Other:", "第 5 行"}},
      {"#Body: after another key",
       header + "Other:\r\n#Body:\r\n",
       false,
       false,
       {"Other:", "第 5 行", "注释", "第 6 行"}},
      {"another mapping", "Body:" + entry + "\r\nOther: 1\r\n", false, false, {"Other: 1"}},
      {"a second document", "Body:" + entry + "\r\n---\r\n", false, false, {"---"}},
  };
  TempFolder folder;
  for (const TailCase& c : cases) {
    const std::string path = folder.path + "/item_db.yml";
    WriteFile(path, c.content);
    // Every case writes the same path, so each case gets a fresh memory. A shared one would
    // already have spent the notice on an earlier case.
    HeaderNoticeMemory notices;
    const Result<Utf8Text> result = CheckServerFileTail(path, notices);
    EXPECT_EQ(result.ok(), c.accepted) << c.name << ": " << result.status.message();
    if (!result.ok()) {
      EXPECT_EQ(result.status.code(), make_error_code(ToolError::kBadTargetFile));
      const std::string message = result.status.message();
      for (const char* part : c.mentions) {
        EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
      }
      continue;
    }
    // An accepted result's value is the notice text, and it is empty when the file needed none.
    const std::string notice = result.value;
    EXPECT_EQ(!notice.empty(), c.notice) << c.name << ": " << notice;
    if (c.notice) {
      EXPECT_NE(notice.find("Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:"),
                std::string::npos);
      // Once per path.
      const Result<Utf8Text> again = CheckServerFileTail(path, notices);
      EXPECT_TRUE(again.ok());
      EXPECT_TRUE(again.value.empty()) << c.name;
    }
  }
}

TEST(ServerFileTail, LinesAcrossReadChunks) {
  // Indented filler of many KiB puts the deciding line at every position around the
  // reader's chunk boundary.
  TempFolder folder;
  const std::string path = folder.path + "/item_db.yml";
  std::string filler;
  int fillerLines = 0;
  // Each filler line is 15 bytes and indented, so 4667 lines (70005 bytes) add no top-level line
  // but push the file well past 64 KiB.
  while (filler.size() < 70000) {
    filler += "    Script: |\r\n";
    ++fillerLines;
  }
  // The first line is `cut` spaces, so its line break sits at byte `cut` and "Footer:" starts one
  // byte later. Cuts 65520 to 65544 move both across byte 65536.
  for (size_t cut = 65520; cut < 65545; ++cut) {
    const std::string head(cut, ' ');
    WriteFile(path, head + "\nFooter:\n" + filler);
    HeaderNoticeMemory notices;
    const Result<Utf8Text> result = CheckServerFileTail(path, notices);
    ASSERT_FALSE(result.ok()) << cut;
    EXPECT_NE(result.status.message().find("“Footer:”（第 2 行）"), std::string::npos) << cut;
    WriteFile(path, "Body:\n" + head + "\n" + filler);
    EXPECT_TRUE(CheckServerFileTail(path, notices).ok()) << cut;
  }
  // Footer: comes after every filler line, so the refusal must carry its line count across chunks
  // to name line fillerLines + 1, here 4668.
  WriteFile(path, filler + "Footer:\r\n");
  HeaderNoticeMemory notices;
  const std::string message = CheckServerFileTail(path, notices).status.message();
  EXPECT_NE(message.find("第 " + std::to_string(fillerLines + 1) + " 行"), std::string::npos)
      << message;
}

// Comments are skipped, including block comments that hold a "}" and level-two long brackets, and
// the last token left decides. "{", "}," and a table's closing "}" (with or without code after it)
// are accepted. "end", a "}" with no open table, a "}" without its comma and a string are refused.
TEST(ClientFileTail, LastTokenDecides) {
  const std::string record = "\r\n\t[1] = {\r\n\t\tidentifiedDisplayName = \"A\",\r\n\t},";
  const TailCase cases[] = {
      {"empty file", "", true},
      {"comments only", "-- items\r\n--[[ block\r\n}\r\n]]\r\n--[==[ ]] ]==]\r\n", true},
      {"after a record", "tbl = {" + record + "\r\n", true},
      {"after an opening brace", "tbl = {\r\n", true},
      {"after a record and comments", "tbl = {" + record + " -- last\r\n--[[ end } ]]\r\n", true},
      {"record fragment alone", record, true},
      {"after end of a function",
       "function main()\r\n  return tbl\r\nend\r\n",
       false,
       false,
       {"end", "第 3 行"}},
      {"after the table's closing brace", "tbl = {" + record + "\r\n}\r\n", true},
      {"a loader after the table", "tbl = {" + record + "\r\n}\r\nfunction main()\r\nend\r\n",
       true},
      {"a compiled table", "\x1bLuaQ\x00\x01\x04", false, false, {"编译过的 Lua 文件", ".lua"}},
      {"a closing brace without a table", record + "\r\n}\r\n", false, false, {"“}”", "第 5 行"}},
      {"record without its comma", "tbl = {\r\n\t[1] = {}\r\n", false, false, {"}"}},
      {"a string that looks like a record end", "x = \"},\"\r\n", false, false, {"\"},\""}},
      {"comment after end", "end\r\n-- },\r\n", false, false, {"end"}},
  };
  TempFolder folder;
  for (const TailCase& c : cases) {
    const std::string path = folder.path + "/itemInfo.lub";
    WriteFile(path, c.content);
    // The client check keeps no notice memory and answers with a plain Status.
    const Status s = CheckClientFileTail(path);
    EXPECT_EQ(s.ok(), c.accepted) << c.name << ": " << s.message();
    for (const char* part : c.mentions) {
      EXPECT_NE(s.message().find(part), std::string::npos) << c.name << ": " << s.message();
    }
  }
}

// Lines of megabytes: the checks still see where the file ends, and a refusal quotes
// no more than the start of the line.
TEST(TargetFileTail, LongLinesAreJudgedByTheirStartAndQuotedShort) {
  // This is a 3 MiB run. A refusal may quote only its first 80 characters followed by an ellipsis,
  // and the message must never hold a run of 81.
  const std::string longRun(3 << 20, 'x');
  const std::string quoted = std::string(80, 'x') + "…";
  const struct {
    const char* name;
    bool server;  // which check reads the file
    std::string content;
    bool accepted;
    std::vector<std::string> mentions = {};
  } cases[] = {
      {"server: one line, no line break", true, longRun, false, {quoted, "第 1 行"}},
      {"server: a long last top-level line",
       true,
       "Body:\n" + longRun + "\n",
       false,
       {quoted, "第 2 行"}},
      {"server: a long indented line under Body:", true, "Body:\n  Script: " + longRun + "\n",
       true},
      {"server: Body: after a long line", true, longRun + "\nBody:\n", true},
      {"client: closed table, last 64 KiB without a line break", false,
       "tbl = {[1] = {x = \"" + std::string(100000, 'y') + "\"},}", true},
      {"client: closed table, one line of megabytes then a line break", false,
       "tbl = {[1] = {x = \"" + longRun + "\"},}\r\n", true},
      {"client: a closing brace after a long record without a table",
       false,
       "[1] = {x = \"" + longRun + "\"},}\r\n",
       false,
       {"“}”", "第 1 行"}},
      {"client: a long record ends the table's content", false,
       "tbl = {\r\n[1] = {x = \"" + longRun + "\"},", true},
      {"client: a long comment after the opening brace", false, "tbl = {\r\n-- " + longRun, true},
      {"client: one name of megabytes", false, "\r\n" + longRun, false, {quoted, "第 2 行"}},
  };
  TempFolder folder;
  const std::string path = folder.path + "/target";
  for (const auto& c : cases) {
    WriteFile(path, c.content);
    HeaderNoticeMemory notices;
    const Status status =
        c.server ? CheckServerFileTail(path, notices).status : CheckClientFileTail(path);
    const std::string message = status.message();
    EXPECT_EQ(status.ok(), c.accepted) << c.name << ": " << message;
    // However long the line, the whole message must stay under 1000 bytes.
    EXPECT_LT(message.size(), 1000u) << c.name;
    EXPECT_EQ(message.find(std::string(81, 'x')), std::string::npos) << c.name;
    for (const std::string& part : c.mentions) {
      EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
  }
}

TEST(TargetFileTail, UnreadableFilesAreRefusedWithTheReason) {
  TempFolder folder;
  const std::string missing = folder.path + "/missing.yml";
  const std::string aFolder = folder.path + "/folder.yml";
  std::filesystem::create_directory(aFolder);
  HeaderNoticeMemory notices;
  struct {
    std::string path;
    int errorNumber;
  } cases[] = {{missing, ENOENT}, {aFolder, EISDIR}};
  for (const auto& c : cases) {
    const Result<Utf8Text> server = CheckServerFileTail(c.path, notices);
    EXPECT_EQ(server.status.code(), std::error_code(c.errorNumber, std::generic_category()));
    EXPECT_NE(server.status.message().find(c.path), std::string::npos);
    EXPECT_EQ(CheckClientFileTail(c.path).code(),
              std::error_code(c.errorNumber, std::generic_category()));
  }
}

}  // namespace
}  // namespace itemsmith
