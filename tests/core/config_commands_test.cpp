// `itemsmith config init` and `config show` through the command line's entry point, and
// the window's configuration path they use without --config.

#include "cli/config_commands.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/window_configuration.h"
#include "config/configuration.h"
#include "config/configuration_keys.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/program_folder.h"
#include "support/source_folder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// The exit status and both captured streams of one run.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// The program name is prepended as argv[0] because the parser skips it; the argv pointers stay
// valid while args lives.
CliRun Call(std::vector<std::string> args) {
  args.insert(args.begin(), "itemsmith");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, "");
  return {status, out.str(), err.str()};
}

// The listing's lines, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ConfigFolder {
  TempFolder temp;
  // Only the path is set; the file does not exist until a test writes it.
  std::string config = temp.path + "/qv_configure.ini";
};

// init must write exactly what saving the untouched default form writes, both checked against
// SerializeConfiguration.
TEST(ConfigInit, WritesWhatSavingTheDefaultFormWrites) {
  ConfigFolder f;
  const CliRun run = Call({"config", "init", "--config", f.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_NE(run.err.find(f.config), std::string::npos) << run.err;
  const std::string expected = SerializeConfiguration(DefaultFormValues());
  EXPECT_EQ(ReadFile(f.config), expected);
  // The window's save of the untouched form, into a fresh file, writes the same bytes.
  const std::string saved = f.temp.path + "/saved.ini";
  ASSERT_TRUE(SaveConfiguration(DefaultFormValues(), saved).ok());
  EXPECT_EQ(ReadFile(saved), expected);
}

// Without --force, an existing file, a folder and a dangling link are all refused, and the message
// names the path and --force.
TEST(ConfigInit, RefusesWhatExistsUnlessForced) {
  ConfigFolder f;
  const std::string folder = f.temp.path + "/folder.ini";
  fs::create_directory(folder);
  std::vector<std::string> existing = {f.config, folder};
#ifndef _WIN32
  // Windows lets only an administrator make a symbolic link (and wine none at all).
  const std::string dangling = f.temp.path + "/dangling.ini";
  fs::create_symlink(f.temp.path + "/nowhere", dangling);
  existing.push_back(dangling);
#endif
  WriteFile(f.config, "[0]\r\n4=77\r\n");
  for (const std::string& path : existing) {
    const CliRun run = Call({"config", "init", "--config", path});
    EXPECT_EQ(run.status, kExitRefused) << path;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFile(f.config), "[0]\r\n4=77\r\n");
  EXPECT_TRUE(fs::is_directory(folder));
  // The dangling link is not followed: its target is not created.
  EXPECT_FALSE(fs::exists(f.temp.path + "/nowhere"));

  CliRun run = Call({"config", "init", "--config", f.config, "--force"});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadFile(f.config), SerializeConfiguration(DefaultFormValues()));
  // Forced, a folder is still no file to replace.
  run = Call({"config", "init", "--config", folder, "--force"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_TRUE(fs::is_directory(folder));
}

// The missing folder is not created here, unlike the default path below, whose folder init does
// create.
TEST(ConfigInit, AMissingFolderIsRefusedAndLeavesNothing) {
  ConfigFolder f;
  const std::string path = f.temp.path + "/missing/qv_configure.ini";
  const CliRun run = Call({"config", "init", "--config", path});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("配置未写入：" + path), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(f.temp.path + "/missing"));
}

// 34 lines: keys 1 to 24, then the ten named settings, each as key, caption and value separated by
// two spaces; line breaks in values show as \n.
TEST(ConfigShow, ListsEveryKeyWithItsFieldAfterInit) {
  ConfigFolder f;
  ASSERT_EQ(Call({"config", "init", "--config", f.config}).status, kExitDone);
  const CliRun run = Call({"config", "show", "--config", f.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  const std::vector<std::string> expected = {
      "1  重量  0",
      "2  View  0",
      "3  ID自增+  1",
      "4  道具ID  2000001",
      "5  itemInfo_Sak.lub  ",
      "6  item_db.yml  ",
      "7  道具名称  测试道具",
      "8  说明信息  简朴美丽的发冠.\\nMaxHP +1000\\nMaxSP +1000",
      "9  使用脚本      Script: |\\n      bonus bMaxHP,1000;\\n      bonus bMaxSP,1000;\\n",
      "10  使用间隔(毫秒)  100",
      "11  攻击范围  0",
      "12  卡槽数量  1",
      "13  购买价格  10000",
      "14  出售价格  0",
      "15  护甲级别  1",
      "16  武器级别  1",
      "17  模型文件  荤苞",  // the default model's bytes, read as GBK
      "18  最高使用等级  0",
      "19  最低使用等级  0",
      "20  标志  ",
      "21  可用职业  ",
      "22  交易限制  ",
      "23  ID+模型+名称  White_Rabbit--1656--[时装]小白兔",
      "24  正则表达式  ^(.*?)--(.*?)--(.*?)$",
      // The default settings are not written, so the file holds none of their keys.
      "ClientKeys  客户端名称键  ",
      "ServerDatabase  服务端 db 文件夹  ",
      "Edition  服务端版本  ",
      "ReplaceOfficialItems  允许覆盖官方物品  ",
      "InputEncoding  批量行文件的编码  ",
      "MainType  主类型  ",
      "SubType  子类型  ",
      "Location  位置  ",
      "Gender  性别  ",
      "AutoIncrement  ID自增+  ",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ConfigShow, ShowsWhatASaveChanged) {
  ConfigFolder f;
  FormValues form = DefaultFormValues();
  form.itemId = "123";
  form.description = Utf8ToCodePage("一\r\n二\n三");
  form.flags[0] = form.flags[2] = true;
  form.trade[8] = true;
  form.settings.edition = ServerEdition::kPreRenewal;
  ASSERT_TRUE(SaveConfiguration(form, f.config).ok());
  const CliRun run = Call({"config", "show", "--config", f.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 34u) << run.out;
  // For the numbered keys, lines[k - 1] holds key k; the settings follow from index 24.
  EXPECT_EQ(lines[3], "4  道具ID  123");
  EXPECT_EQ(lines[7], "8  说明信息  一\\n二\\n三");
  // Flags and trade are shown by 1-based position with their captions: flags[0] and flags[2]
  // become 1 and 3, trade[8] becomes 9.
  EXPECT_EQ(lines[19], "20  标志  1 可以挂店, 3 箱子");
  EXPECT_EQ(lines[21], "22  交易限制  9 邮寄");
  EXPECT_EQ(lines[24], "ClientKeys  客户端名称键  follow-file");
  EXPECT_EQ(lines[26], "Edition  服务端版本  pre-renewal");
  // The form's choices are written with the settings, as the window shows them.
  EXPECT_EQ(lines[29], "MainType  主类型  Armor");
  EXPECT_EQ(lines[31], "Location  位置  Head_Top");
}

TEST(ConfigShow, AHandEditedFileShowsMissingKeysEmptyAndStrayPositions) {
  ConfigFolder f;
  // Only keys 4 and 21 are given; the rest must still be listed, with empty values.
  WriteFile(f.config, "[0]\r\n4=9\r\n21=|1|99|x\r\n");
  const CliRun run = Call({"config", "show", "--config", f.config});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 34u) << run.out;
  EXPECT_EQ(lines[0], "1  重量  ");
  EXPECT_EQ(lines[3], "4  道具ID  9");
  // Position 1 is known and shown with its caption, 99 is marked as outside the list and ignored
  // on load, and x is shown as written.
  EXPECT_EQ(lines[20], "21  可用职业  1 全职业, 99（不在列表中，载入时忽略）, x");
}

TEST(ConfigShow, RefusesAFileThatIsNoConfiguration) {
  ConfigFolder f;
  struct Case {
    std::string name;
    std::string content;  // empty: no file at all
    std::string said;
  };
  const Case cases[] = {
      {"other.ini", "[settings]\r\nx=1\r\n", "没有 [0] 节"},
      {"utf16.ini", std::string("\xFF\xFE[\0000\0]\0", 8), "UTF-16"},
      {"missing.ini", "", "config init"},
  };
  for (const Case& c : cases) {
    const std::string path = f.temp.path + "/" + c.name;
    if (!c.content.empty()) WriteFile(path, c.content);
    // The file is never created in the missing case, and the refusal must point to config init.
    const CliRun run = Call({"config", "show", "--config", path});
    EXPECT_EQ(run.status, kExitRefused) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

// Parses `args` as the command line does and runs the config command it chose.
int RunParsed(std::vector<const char*> args, const Utf8Text& defaultPath, std::ostream& out) {
  // Only the config commands are added, so the test can hand RunConfigCommand the default path
  // directly.
  CLI::App app;
  ConfigCommands commands;
  AddConfigCommands(app, commands);
  args.insert(args.begin(), "itemsmith");
  app.parse(static_cast<int>(args.size()), args.data());
  EXPECT_TRUE(ConfigCommandChosen(commands));
  std::ostringstream err;
  return RunConfigCommand(commands, defaultPath, out, err);
}

// Without --config the window's path is used, and init creates its missing folders.
TEST(ConfigCommands, WithoutConfigUseTheWindowsFileAndCreateItsFolder) {
  ConfigFolder f;
  const std::string path = f.temp.path + "/data/itemsmith/qv_configure.ini";
  std::ostringstream out;
  EXPECT_EQ(RunParsed({"config", "init"}, path, out), kExitDone);
  EXPECT_EQ(ReadFile(path), SerializeConfiguration(DefaultFormValues()));
  EXPECT_EQ(RunParsed({"config", "show"}, path, out), kExitDone);
  EXPECT_NE(out.str().find("4  道具ID  2000001\n"), std::string::npos) << out.str();
  // Where the window keeps its file is unknown: only --config can say.
  EXPECT_EQ(RunParsed({"config", "show"}, "", out), kExitBadUsage);
  EXPECT_EQ(RunParsed({"config", "show", "--config", path.c_str()}, "", out), kExitDone);
}

TEST(ConfigCommands, BadUsageWritesNothing) {
  ConfigFolder f;
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"config"}, "缺少子命令"},
      {{"config", "init", "--config=~/qv_configure.ini"}, "“~”"},
  };
  for (const Case& c : cases) {
    const CliRun run = Call(c.args);
    EXPECT_EQ(run.status, kExitBadUsage) << c.args.back();
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  // Neither case may create anything in the temp folder, not even a folder named by an unexpanded
  // "~".
  EXPECT_TRUE(fs::is_empty(f.temp.path));
}

TEST(WindowConfiguration, FollowsWhereTheWindowKeepsItsFiles) {
  TempFolder temp;
  const std::string bin = temp.path + "/usr/bin";
  fs::create_directories(bin);
  WriteFile(bin + "/itemsmith", "");
  const std::string unpacked = temp.path + "/unpacked/itemsmith";
  fs::create_directories(temp.path + "/unpacked");
  WriteFile(unpacked, "");
  // Not installed, or without a data folder, the window keeps its files next to itself.
  const std::string program = ProgramFolder() + "/qv_configure.ini";
  struct Case {
    RunPaths paths;
    std::string expected;
  };
  const Case cases[] = {
#ifdef _WIN32
      // %APPDATA% alone names the data folder there.
      {{unpacked, bin, "C:\\data", nullptr}, program},
      {{bin + "/itemsmith", bin, "C:\\data", nullptr}, "C:\\data\\itemsmith/qv_configure.ini"},
      {{bin + "/itemsmith", bin, nullptr, "C:\\home"}, program},
#else
      {{unpacked, bin, "/xdg", "/home/u"}, program},
      {{bin + "/itemsmith", bin, "/xdg", "/home/u"}, "/xdg/itemsmith/qv_configure.ini"},
      {{bin + "/itemsmith", bin, nullptr, "/home/u"},
       "/home/u/.local/share/itemsmith/qv_configure.ini"},
#endif
      {{bin + "/itemsmith", bin, "relative", nullptr}, program},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowConfigurationPath(c.paths), c.expected) << c.paths.executable;
  }
}

// The keys tables of the manual page ("key@field@caption" rows) and of README.md ("| key |
// field | caption |", two keys a row) say what the key table says.
TEST(ConfigurationKeys, TheDocumentedTablesMatchTheKeyTable) {
  const fs::path root = SourceFolder();
  std::vector<std::string> manual, readme;
  // A manual row has at least two '@' and starts with a digit; the key is the text before the
  // first '@', the caption the text after the last.
  for (const std::string& line : Lines(ReadFile(root / "docs/itemsmith.1"))) {
    const size_t at = line.find('@');
    if (at == std::string::npos || line.find('@', at + 1) == std::string::npos) continue;
    if (line.front() < '0' || line.front() > '9') continue;
    manual.push_back(line.substr(0, at) + " " + line.substr(line.rfind('@') + 1));
  }
  for (const std::string& line : Lines(ReadFile(root / "README.md"))) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    // "| 1 | a | b | 2 | c | d |" splits into an empty cell and six more, seven in all; one space
    // is trimmed from each side of the longer cells.
    for (std::string cell; std::getline(row, cell, '|');) {
      cells.push_back(cell.size() > 2 ? cell.substr(1, cell.size() - 2) : cell);
    }
    if (cells.size() != 7 || cells[1].empty() || cells[1][0] < '0' || cells[1][0] > '9') continue;
    readme.push_back(cells[1] + " " + cells[3]);
    readme.push_back(cells[4] + " " + cells[6]);
  }
  // Each row holds two keys, so the collected pairs are sorted by their number to follow the key
  // table's order.
  std::sort(readme.begin(), readme.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  std::vector<std::string> expected;
  for (const ConfigKey& key : ConfigurationKeyTable()) {
    expected.push_back(std::string(key.key) + " " + std::string(key.captionUtf8));
  }
  EXPECT_EQ(manual, expected);
  EXPECT_EQ(readme, expected);
}

}  // namespace
}  // namespace itemsmith
