// The command line through its entry point, with captured output, and the built program
// for its exit statuses.

#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_write.h"
#include "cli/form_options.h"
#include "config/configuration.h"
#include "entries/append_journal.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/catalogs.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/cli_folder.h"
#include "support/journal_files.h"
#include "support/target_files.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

// With only --config, the printed text must equal the client entry followed by the server entry
// built from the folder's saved form, the same pair one press of the window would append.
TEST(CommandLine, EntryPrintsWhatOnePressWouldAppend) {
  CliFolder s;
  FormValues values = s.form;
  CliFolder::Run run = s.Call({"entry", "--config", s.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, BuildClientEntry(values) + BuildServerEntry(values));

  // Codes choose the lists; the step applies as for a press.
  run = s.Call({"entry", "--config", s.config, "--type", "Weapon", "--subtype", "Bow", "--location",
                "Both_Hand", "--gender", "female", "--no-refine", "--auto-increment"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  // Each expected choice is a (code, text) pair taken from the same catalogs the options are
  // looked up in: Weapon is position 1 of the main types, Bow position 8 of that type's subtypes
  // and Both_Hand position 2 of its locations.
  values.mainType = {1, MainTypeCatalog()[1]};
  values.subType = {8, SubtypeCatalogFor(1)[8]};
  values.location = {2, LocationCatalogFor(1)[2]};
  // Female is 2 because the genders are listed as any, male, female, counted from 0.
  values.gender = 2;
  values.refineable = false;
  values.autoIncrement = true;
  // --auto-increment applies one step to the loaded id, giving 2000002, the same first id the
  // batch run below reports.
  values.itemId = "2000002";
  EXPECT_EQ(run.out, BuildClientEntry(values) + BuildServerEntry(values));
  EXPECT_EQ(ReadFile(s.client), "");  // entry writes nothing
}

// The command line's batch must leave byte for byte the files that planning and writing the same
// batch through the core leaves.
TEST(CommandLine, BatchWritesWhatTheCoreBatchWrites) {
  CliFolder s;
  CliFolder::Run run =
      s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("已写入 3 条"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2000002 至 2000004"), std::string::npos) << run.err;
  const std::string client = ReadFile(s.client);
  const std::string server = ReadFile(s.server);

  // A second, untouched folder is needed because the first one's files already hold the batch; the
  // core is driven there with the same form, autoIncrement on and nothing passed as PlanBatch's
  // third argument.
  CliFolder again;
  FormValues values = again.form;
  values.autoIncrement = true;
  ASSERT_TRUE(WriteBatch(PlanBatch(values, ReadFile(again.lines), {})).ok());
  EXPECT_EQ(ReadFile(again.client), client);
  EXPECT_EQ(ReadFile(again.server), server);
}

TEST(CommandLine, BatchLinesInUtf8AreWrittenInTheCodePageOrRefused) {
  // This folder's default lines give the reference bytes that the UTF-8 file below must reproduce.
  CliFolder gbk;
  ASSERT_EQ(
      gbk.Call({"batch", "--config", gbk.config, "--lines", gbk.lines, "--auto-increment"}).status,
      kExitDone);

  // The same lines as today's editors save them: with a byte order mark, in UTF-8.
  CliFolder utf8;
  // The lines carry a byte order mark, CRLF breaks and a blank third line, yet the output must
  // match the GBK run, so the text is converted to the code page and the mark dropped.
  WriteFile(utf8.lines,
            "\xEF\xBB\xBF"
            "A_Hat--11--\xE5\xB8\xBD\xE5\xAD\x90\r\nB_Hat--12--b\r\n\r\nC--13--c\r\n");
  CliFolder::Run run =
      utf8.Call({"batch", "--config", utf8.config, "--lines", utf8.lines, "--auto-increment"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find("lines.txt 的编码：UTF-8（带 BOM）"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(utf8.client), ReadFile(gbk.client));
  EXPECT_EQ(ReadFile(utf8.server), ReadFile(gbk.server));

  // A character GBK lacks: refused with its line, nothing written; forced to be GBK, the
  // same bytes are refused as invalid GBK.
  CliFolder hangul;
  WriteFile(hangul.lines, "A_Hat--11--a\nB_Hat--12--\xED\x95\x9C\n");
  run = hangul.Call(
      {"batch", "--config", hangul.config, "--lines", hangul.lines, "--auto-increment"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("第 2 行第 12 个字符（U+D55C）在 GBK 中没有"), std::string::npos)
      << run.err;
  // The whole file is checked before either file is touched, so even the valid first line is not
  // written.
  EXPECT_EQ(ReadFile(hangul.client), "");
  EXPECT_EQ(ReadFile(hangul.server), "");
  run = hangul.Call({"batch", "--config", hangul.config, "--lines", hangul.lines,
                     "--auto-increment", "--input-encoding", "GBK"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("不是有效的 GBK"), std::string::npos) << run.err;
}

TEST(CommandLine, DryRunPrintsThePreviewAndWritesNothing) {
  CliFolder s;
  CliFolder::Run run =
      s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--dry-run"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out,
            "行号\t道具ID\t模型\tView\t名称\t状态\n"
            "1\t2000002\tA_Hat\t11\t帽子\t正常\n"
            "2\t2000003\tB_Hat\t12\tb\t正常\n"
            "4\t2000004\tC\t13\tc\t正常\n");
  EXPECT_EQ(ReadFile(s.client), "");
  EXPECT_EQ(ReadFile(s.server), "");

  // A journal of a write cut short waits in the state folder: the dry run leaves it and
  // the file it would cut alone, and says so; the real run then acts on it.
  WriteFile(s.server, "Body:\r\nhalf an ent");
  // The journal records the server file as the target of an unfinished append, matching the half
  // entry written just before.
  const std::vector<JournalFile> files = {Recorded(s.server, 7, 100)};
  ASSERT_TRUE(WriteAppendJournal(s.state, files).ok());
  // The error text is UTF-8, so the journal's code-page path is converted before it is searched
  // for.
  const std::string journal = CodePageToUtf8(AppendJournalPath(s.state, files));
  run =
      s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--dry-run"});
  EXPECT_NE(run.err.find(journal), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--dry-run 不处理它"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(s.server), "Body:\r\nhalf an ent");
  EXPECT_TRUE(std::filesystem::exists(journal));
  // Without --dry-run the journal is acted on before the batch: the half entry is gone from the
  // server file and the journal removed.
  run = s.Call({"batch", "--config", s.config, "--lines", s.lines, "--auto-increment"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadFile(s.server).find("half an ent"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST(CommandLine, PathsOverrideTheConfiguration) {
  CliFolder s;
  const std::string other = s.temp.path + "/other.yml";
  WriteFile(other, "");
  // --server replaces the configured server file for this run only: the configured one stays empty
  // while the other gets all three entries, up to id 2000004.
  CliFolder::Run run = s.Call(
      {"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--server", other});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadFile(s.server), "");
  EXPECT_NE(ReadFile(other).find("Id: 2000004"), std::string::npos);
}

// Each failure has its exit status and a message naming what is wrong; none writes.
TEST(CommandLine, RefusalsAndBadUsage) {
  CliFolder s;
  const std::string missing = s.temp.path + "/missing";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // part of the message
  };
  // Usage errors list the allowed values: an unknown --type lists the eight main types, and
  // --location Head_Top under Weapon lists the three weapon locations.
  const std::vector<Case> cases = {
      {{"batch", "--config", s.config, "--lines", s.lines},
       kExitRefused,
       "没有 --auto-increment。请加上它并用 --step 给出步长（配置的键 3）"},
      {{"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--client", missing},
       kExitRefused,
       missing},
      {{"entry", "--config", s.config, "--type", "Hat"},
       kExitBadUsage,
       "Armor, Weapon, Card, Shadowgear, Healing, Etc, Delayconsume, Usable"},
      {{"entry", "--config", s.config, "--subtype", "Bow"},
       kExitBadUsage,
       "当前主类型没有可选的代码"},
      {{"entry", "--config", s.config, "--type", "Weapon", "--location", "Head_Top"},
       kExitBadUsage,
       "Right_Hand, Left_Hand, Both_Hand"},
      {{"entry", "--config", s.config, "--gender", "x"}, kExitBadUsage, "any, male, female"},
      // A name GBK lacks is a name like any other (native_paths_test.cpp): missing here.
      {{"entry", "--config", s.temp.path + "/😀.ini"}, kExitBadUsage, s.temp.path + "/😀.ini: "},
      {{"entry", "--config=~/qv_configure.ini"}, kExitBadUsage, "--config 的路径以“~”开头"},
      {{"batch", "--config", s.config, "--lines", s.lines, "--pattern", ""},
       kExitRefused,
       "配置的键 24 是空的。请用 --pattern 给出"},
      {{"entry", "--config", s.config, "--edition", "classic"},
       kExitBadUsage,
       "renewal, pre-renewal"},
      {{"entry", "--config", s.config, "--client-keys", "displayname"},
       kExitBadUsage,
       "follow-file, DiSPlayName, DisplayName"},
      {{"entry", "--config", missing}, kExitBadUsage, missing},
      {{"batch", "--config", s.config, "--lines", missing}, kExitBadUsage, missing},
      {{"batch", "--config", s.config, "--lines", s.temp.path}, kExitBadUsage, "不是普通文件"},
      {{"batch", "--config", s.config}, kExitBadUsage, "--lines"},
      {{"entry", "--id", "12x"}, kExitRefused, "12x"},
      {{"entry", "--jobs", "Novice,Pilot"}, kExitBadUsage, "--jobs 不认识的代码 \"Pilot\""},
      {{"entry", "--name", "\xED\x95\x9C"}, kExitBadUsage, "--name 的值含有 GBK 没有的字符 U+D55C"},
      {{"entry", "--name", "\xFF"}, kExitBadUsage, "--name 的值不是有效的 UTF-8"},
      {{"entry", "--script", s.temp.path + "/none.txt"}, kExitBadUsage, "--script"},
      {{"frobnicate"}, kExitBadUsage, "缺少子命令"},
      {{"entry", "--config"}, kExitBadUsage, "选项缺少值或值的个数不对：--config"},
      {{"entry", "--config", s.config, "--config", s.config},
       kExitBadUsage,
       "选项只能给一次：--config"},
      {{"entry", "--config", s.config, "--bogus"}, kExitBadUsage, "不认识的参数：--bogus"},
  };
  // All cases share one folder; since none may write, a write by any case would also show up as a
  // failure in the cases after it.
  for (const Case& test : cases) {
    std::string joined;
    // The joined arguments label each case through SCOPED_TRACE, so a failure names the call that
    // caused it.
    for (const std::string& arg : test.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    CliFolder::Run run = s.Call(test.args);
    EXPECT_EQ(run.status, test.status);
    EXPECT_NE(run.err.find(test.err), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(s.client), "");
    EXPECT_EQ(ReadFile(s.server), "");
  }
}

// A configuration file that holds no configuration is refused, never read as an empty
// form, and so is an identifier the server would not load; nothing is printed or
// written.
TEST(CommandLine, NoConfigurationAndBadIdentifiersAreRefused) {
  CliFolder s;
  const std::string junk = s.temp.path + "/junk.ini";
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> extra;
    std::string err;         // part of the message
    bool namesFile = false;  // the message names the configuration file
  };
  std::string randomBytes;
  // The 512 bytes come from a fixed formula, so every run sees the same input: i = 0 gives 13, i =
  // 1 gives 7932 % 256 = 252.
  for (int i = 0; i < 512; ++i) randomBytes += static_cast<char>((i * 7919 + 13) % 256);
  std::string utf16 = "\xFF\xFE";
  // A NUL after each ASCII byte, behind the FF FE mark, is the text in little-endian UTF-16; the
  // copy without the mark must be caught by its NULs instead.
  for (const char c : std::string("[0]\r\n4=5\r\n")) utf16 += std::string(1, c) + '\0';
  std::string utf16NoMark;
  for (const char c : std::string("[0]\r\n4=5\r\n")) utf16NoMark += std::string(1, c) + '\0';
  // Only the id differs from the folder's valid form, so the refusal can come only from key 4.
  const auto withId = [&s](const std::string& id) {
    FormValues form = s.form;
    form.itemId = CodePageText(id);
    return SerializeConfiguration(form);
  };
  const Case cases[] = {
      {"random bytes", randomBytes, {}, "不是 GBK 编码的文本", true},
      {"empty", "", {}, "没有 [0] 节", true},
      {"another section", "[1]\r\n4=5\r\n", {}, "没有 [0] 节", true},
      {"UTF-16 with a mark", utf16, {}, "UTF-16", true},
      {"UTF-16 without a mark", utf16NoMark, {}, "NUL", true},
      {"junk in a section line", "[0\x80]\r\n[0]\r\n4=5\r\n", {}, "第 1 行的节名", true},
      {"identifier 0", withId("0"), {}, "道具ID“0”（载入自配置文件的键 4）"},
      {"identifier past 32 bits", withId("4294967296"), {}, "“4294967296”（载入自配置文件的键 4）"},
      {"identifier stepped past 32 bits",
       withId("4294967295"),
       {"--auto-increment"},
       "道具ID“0”（由 4294967295 加步长 1 得到；"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WriteFile(junk, test.content);
    // Each content is tried with both commands; batch also needs --lines to get as far as reading
    // the configuration.
    for (const char* command : {"entry", "batch"}) {
      std::vector<std::string> args = {command, "--config", junk};
      if (std::string(command) == "batch") args.insert(args.end(), {"--lines", s.lines});
      args.insert(args.end(), test.extra.begin(), test.extra.end());
      CliFolder::Run run = s.Call(args);
      EXPECT_EQ(run.status, kExitRefused) << command;
      EXPECT_NE(run.err.find(test.err), std::string::npos) << command << ": " << run.err;
      // Only the cases where the file itself cannot be read must name it; the identifier cases
      // name key 4 instead.
      if (test.namesFile) {
        EXPECT_NE(run.err.find(junk), std::string::npos) << run.err;
      }
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadFile(s.client), "");
      EXPECT_EQ(ReadFile(s.server), "");
    }
  }
}

TEST(CommandLine, HelpListsEveryOptionAndVersionAnswers) {
  CliFolder s;
  CliFolder::Run run = s.Call({"--version"});
  EXPECT_EQ(run.status, kExitDone);
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // the program name.
  EXPECT_EQ(run.out.rfind("itemsmith ", 0), 0u) << run.out;
  run = s.Call({"batch", "--help"});
  EXPECT_EQ(run.status, kExitDone);
  for (const char* option :
       {"--config", "--lines", "--server", "--client", "--type", "--subtype", "--location",
        "--gender", "--no-refine", "--auto-increment", "--dry-run", "--client-keys", "--server-db",
        "--edition", "--replace-official", "--keep-official"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  run = s.Call({"--help"});
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_NE(run.out.find("entry"), std::string::npos);
  EXPECT_NE(run.out.find("batch"), std::string::npos);
}

// Refusals name the option and the configuration key to change, never a window page.
TEST(CommandLine, RefusalsNameOptionsNotWindowControls) {
  CliFolder s;
  // Two short lines make every call below reach its own refusal rather than fail on the lines
  // file.
  WriteFile(s.lines, "a--1--x\r\nb--2--y\r\n");
  const std::vector<std::vector<std::string>> calls = {
      {"batch", "--config", s.config, "--lines", s.lines},
      {"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--step", "0"},
      {"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--server", ""},
      {"batch", "--config", s.config, "--lines", s.lines, "--auto-increment", "--pattern", "^x$"},
      {"insert", "--config", s.config, "--id", "4294967295", "--auto-increment"},
      {"insert", "--config", s.config, "--weight", "-5"},
      {"insert", "--config", s.config, "--server", "", "--client", ""},
  };
  for (const std::vector<std::string>& call : calls) {
    const CliFolder::Run run = s.Call(call);
    // The last argument identifies the call, since each differs from the others there.
    EXPECT_EQ(run.status, kExitRefused) << call.back() << ": " << run.err;
    // None of these phrases may appear, because they point at controls of the window, not at
    // options or keys.
    for (const char* window : {"第一页", "勾选", "设置…", "表单", "框中"}) {
      EXPECT_EQ(run.err.find(window), std::string::npos) << window << " in: " << run.err;
    }
  }
}

TEST(CommandLine, TheWindowOpensOnlyWhereADisplayIs) {
  // Null and empty count the same: with all three unset or empty there is no display, and any one
  // non-empty value is enough.
  EXPECT_FALSE(WindowCanOpen(nullptr, nullptr, nullptr));
  EXPECT_FALSE(WindowCanOpen("", "", ""));
  EXPECT_TRUE(WindowCanOpen(":0", nullptr, nullptr));
  EXPECT_TRUE(WindowCanOpen(nullptr, "wayland-0", nullptr));
  EXPECT_TRUE(WindowCanOpen(nullptr, nullptr, "offscreen"));
  // The message shown when no display is found must point the user to the command line's help.
  EXPECT_NE(kNoDisplayUtf8.find("itemsmith --help"), std::string_view::npos);
}

}  // namespace
}  // namespace itemsmith
