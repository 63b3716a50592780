// `itemsmith insert` and `itemsmith next-id` through the command line's entry point:
// the insert writes what one press of the window's button writes, steps and saves the
// identifier, and refuses as the press does; next-id skips every identifier taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "model/field_updates.h"
#include "platform/code_page.h"
#include "support/journal_files.h"
#include "support/notice_recorder.h"
#include "support/server_tree.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome Call(std::vector<std::string> args, const std::string& state) {
  args.insert(args.begin(), "itemsmith");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, state);
  return {status, out.str(), err.str()};
}

// Target files holding `client` and `server`, and a saved configuration naming them.
struct InsertFolder : TargetFiles {
  InsertFolder(std::string_view clientText, std::string_view serverText)
      : TargetFiles(clientText, serverText), config(ConfigurationPath(temp.path)) {
    EXPECT_TRUE(SaveConfiguration(form, config).ok());
  }
  Outcome Insert(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"insert", "--config", config};
    args.insert(args.end(), more.begin(), more.end());
    return Call(args, state);
  }

  FormValues form = Form();
  std::string config;
  std::string state = temp.path + "/state";
};

const std::string kClosedTable =
    "tbl = {\r\n\t[502] = {\r\n\t\tidentifiedDisplayName = \"Old\",\r\n\t},\r\n}\r\n";
const std::string kServerWithFooter =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n"
    "  - Id: 501\r\n    AegisName: qv501\r\n    Name: Old\r\n\r\nFooter:\r\n  Imports:\r\n";

TEST(InsertCommand, WritesWhatOnePressWrites) {
  struct Case {
    std::string client, server;
    bool step;    // --auto-increment
    bool weapon;  // --type Weapon
  };
  const std::vector<Case> cases = {
      {"", "", true, false},
      {kClientStart, kServerStart, false, false},
      // Inside a closed table and before the footer.
      {kClosedTable, kServerWithFooter, true, true},
  };
  for (const Case& c : cases) {
    InsertFolder cli(c.client, c.server);
    std::vector<std::string> options;
    if (c.step) options.push_back("--auto-increment");
    if (c.weapon) options.insert(options.end(), {"--type", "Weapon"});
    const Outcome run = cli.Insert(options);
    ASSERT_EQ(run.status, kExitDone) << run.err;

    // The same form pressed once in a running tool.
    InsertFolder window(c.client, c.server);
    FormValues values = window.form;
    values.autoIncrement = c.step;
    if (c.weapon) SelectMainType(values, 1);
    NoticeRecorder notices;
    LastWriteLog log;
    TargetChecks checks;
    {
      EntryWriter writer(notices, &log);
      ApplyFieldUpdates(PressInsert(values, writer, checks, notices), values);
    }
    EXPECT_EQ(cli.Client(), window.Client());
    EXPECT_EQ(cli.Server(), window.Server());
    EXPECT_NE(cli.Server().find("Id: " + values.itemId.bytes()), std::string::npos);
    const std::string line = "itemsmith: 已写入 道具ID " + CodePageToUtf8(values.itemId) +
                             "：客户端 " + cli.client + "，服务端 " + cli.server + "\n";
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  }
}

TEST(InsertCommand, SaveStoresTheSteppedIdentifierAndTheNextInsertGoesOn) {
  InsertFolder s(kClientStart, kServerStart);
  // A file as a hand edit leaves it: a key spaced, a comment and a section of its own.
  // Only key 4 changes.
  std::string before = ReadFile(s.config);
  before.replace(before.find("1=0\r\n"), 5, "; kept\r\n1 = 0\r\n");
  before += "[mine]\r\nkeep = ' me '\r\n";
  WriteFile(s.config, before);
  ASSERT_EQ(s.form.itemId, "2000001");

  Outcome run = s.Insert({"--auto-increment", "--save"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  std::string expected = before;
  expected.replace(expected.find("4=2000001"), 9, "4=2000002");
  EXPECT_EQ(ReadFile(s.config), expected);

  run = s.Insert({"--auto-increment", "--save"});
  ASSERT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("道具ID 2000003"), std::string::npos) << run.err;
  EXPECT_NE(s.Client().find("[2000002]"), std::string::npos);
  EXPECT_NE(s.Client().find("[2000003]"), std::string::npos);
  Result<FieldUpdates> loaded = LoadConfiguration(s.config);
  ASSERT_TRUE(loaded.ok());
  FormValues values = DefaultFormValues();
  ApplyFieldUpdates(loaded.value, values);
  EXPECT_EQ(values.itemId, "2000003");

  // Without a configuration file there is nothing to save into: refused before writing.
  const std::string client = s.Client();
  run = Call({"insert", "--auto-increment", "--save"}, s.state);
  EXPECT_EQ(run.status, kExitBadUsage) << run.err;
  EXPECT_NE(run.err.find("--save 需要配置文件"), std::string::npos) << run.err;
  EXPECT_EQ(s.Client(), client);

  // Without a step the identifier stays; a third insert of it is a duplicate.
  run = s.Insert({"--save"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("已存在"), std::string::npos) << run.err;
}

// A refused insert writes neither file nor the configuration.
TEST(InsertCommand, RefusalWritesNothing) {
  struct Case {
    std::string server;   // the server file's content
    std::string itemId;   // the configuration's identifier
    bool step;            // --auto-increment
    bool serverIsFolder;  // a folder where the server file should be
    std::string message;  // part of what is said
  };
  const std::vector<Case> cases = {
      {kServerWithFooter, "500", true, false, "已存在"},  // 500 steps onto 501
      {kServerStart, "12ab", false, false, "12ab"},
      {kServerStart, "4294967295", true, false, "4294967295"},  // the step wraps
      {"", "100", true, true, "item_db.yml"},
  };
  for (const Case& c : cases) {
    InsertFolder s(kClosedTable, c.server);
    s.form.itemId = CodePageText(c.itemId);
    ASSERT_TRUE(SaveConfiguration(s.form, s.config).ok());
    if (c.serverIsFolder) {
      std::filesystem::remove(s.server);
      std::filesystem::create_directory(s.server);
    }
    const std::string config = ReadFile(s.config);
    const Outcome run = s.Insert(c.step ? std::vector<std::string>{"--auto-increment", "--save"}
                                        : std::vector<std::string>{"--save"});
    EXPECT_EQ(run.status, kExitRefused) << c.itemId;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("已写入"), std::string::npos) << run.err;
    EXPECT_EQ(s.Client(), kClosedTable);
    if (!c.serverIsFolder) {
      EXPECT_EQ(s.Server(), c.server);
    }
    EXPECT_EQ(ReadFile(s.config), config);
  }
}

// A write cut short leaves its journal in the state folder; the next insert takes it
// back before it looks at the files.
TEST(InsertCommand, RecoversACutShortWriteFirst) {
  InsertFolder s(kClientStart, kServerStart);
  WriteFile(s.server, "Body:\r\nhalf an ent");
  const std::vector<JournalFile> files = {Recorded(s.server, 7, 100)};
  ASSERT_TRUE(WriteAppendJournal(s.state, files).ok());
  const Outcome run = s.Insert({"--auto-increment"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(s.Server().find("half an ent"), std::string::npos);
  EXPECT_NE(s.Server().find("  - Id: 2000002\r\n"), std::string::npos) << s.Server();
  EXPECT_FALSE(std::filesystem::exists(CodePageToUtf8(AppendJournalPath(s.state, files))));
}

TEST(NextIdCommand, SkipsIdentifiersOfBothFilesAndTheServersOwn) {
  ServerTree tree;
  // Taken: 5009 in the server file, 5012 in the client table, the internal name of
  // 5013 (another Id's), and 5010 and 5011 among the server's own renewal items.
  WriteFile(tree.server, std::string(kTreeHeader) +
                             "\nBody:\n  - Id: 5009\n    AegisName: A\n"
                             "  - Id: 70\n    AegisName: QV5013\n");
  WriteFile(tree.client, "tbl = {\r\n\t[5012] = {\r\n\t},\r\n}\r\n");
  FormValues form = tree.Form();
  form.itemId = "5009";
  const std::string config = ConfigurationPath(tree.temp.path);
  ASSERT_TRUE(SaveConfiguration(form, config).ok());
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, "5014\n"},
      {{"--auto-increment"}, "5014\n"},
      {{"--edition", "pre-renewal"}, "5010\n"},  // the pre-renewal tree lacks 5010 and 5011
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"next-id", "--config", config};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Call(args, tree.temp.path + "/state");
    EXPECT_EQ(run.status, kExitDone) << run.err;
    EXPECT_EQ(run.out, c.out) << c.options.size();
  }
  EXPECT_EQ(ReadFile(tree.client), "tbl = {\r\n\t[5012] = {\r\n\t},\r\n}\r\n");

  // A target that cannot be read gives no answer.
  std::filesystem::remove(tree.client);
  std::filesystem::create_directory(tree.client);
  const Outcome run = Call({"next-id", "--config", config}, tree.temp.path + "/state");
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(tree.client), std::string::npos) << run.err;
}

}  // namespace
}  // namespace itemsmith
