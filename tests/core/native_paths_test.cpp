// Paths the code page cannot hold (Hangul, emoji): the command line, the configuration
// file, the lines file, journals and last-write records use the file system's own bytes,
// so each write lands in exactly the file named, never in a "?" file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_listing.h"
#include "config/stored_path.h"
#include "entries/append_journal.h"
#include "entries/journal_recovery.h"
#include "entries/last_write_file.h"
#include "platform/code_page.h"
#include "platform/fs_path.h"
#include "platform/path_text.h"
#include "support/cli_folder.h"
#include "support/journal_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// A folder holding Hangul, a file named with Hangul and one with an emoji.
struct PathCase {
  const char* label;
  std::string client;  // relative to the test's folder
  std::string server;
};

const std::vector<PathCase> kPathCases = {
    {"Hangul and emoji names", "\U0001F3A9.lub", "\uD55C.yml"},
    {"in a Hangul folder", "\uD55C\uAE00/\U0001F3A9.lub", "\uD55C\uAE00/\uD55C.yml"},
};

// Whether any name under `folder` holds "?": a path converted to the code page.
bool HasQuestionMarkName(const std::string& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(FsPath(folder))) {
    if (FromFsPath(entry.path().filename()).find('?') != std::string::npos) return true;
  }
  return false;
}

// Two target files at `c`'s names in `s`'s folder, holding what a test starts from.
struct NamedTargets {
  NamedTargets(const CliFolder& s, const PathCase& c)
      : client(s.temp.path + "/" + c.client), server(s.temp.path + "/" + c.server) {
    fs::create_directories(FsPath(client).parent_path());
    WriteFile(client, kClientStart);
    WriteFile(server, kServerStart);
  }
  std::string client, server;
};

// Runs an insert or a batch on the targets `client` and `server` from `s`'s configuration.
CliFolder::Run Write(const CliFolder& s, bool batch, const std::string& client,
                     const std::string& server) {
  std::vector<std::string> args = {batch ? "batch" : "insert", "--config", s.config};
  args.insert(args.end(), {"--auto-increment", "--client", client, "--server", server});
  if (batch) args.insert(args.end(), {"--lines", s.lines});
  return s.Call(args);
}

TEST(NativePaths, InsertAndBatchWriteExactlyTheNamedFiles) {
  for (const PathCase& c : kPathCases) {
    for (const bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (batch ? ", batch" : ", insert"));
      // What the same write puts into files with plain names.
      CliFolder plain;
      const NamedTargets reference(plain, {"plain", "a.lub", "a.yml"});
      ASSERT_EQ(Write(plain, batch, reference.client, reference.server).status, kExitDone);

      CliFolder s;
      const NamedTargets named(s, c);
      const CliFolder::Run run = Write(s, batch, named.client, named.server);
      ASSERT_EQ(run.status, kExitDone) << run.err;
      EXPECT_EQ(ReadFile(named.client), ReadFile(reference.client));
      EXPECT_EQ(ReadFile(named.server), ReadFile(reference.server));
      EXPECT_NE(ReadFile(named.server), kServerStart);
      EXPECT_EQ(s.Client(), "");  // the configuration's own targets stay as they were
      EXPECT_EQ(s.Server(), "");
      EXPECT_FALSE(HasQuestionMarkName(s.temp.path));
      // Undone by a later run through the same names.
      const CliFolder::Run undo = s.Call(
          {"undo", "--config", s.config, "--client", named.client, "--server", named.server});
      EXPECT_EQ(undo.status, kExitDone) << undo.err;
      EXPECT_EQ(ReadFile(named.client), kClientStart);
      EXPECT_EQ(ReadFile(named.server), kServerStart);
    }
  }
}

TEST(NativePaths, AMissingFileAtSuchANameIsRefusedAndNothingIsWritten) {
  CliFolder s;
  const std::string missing = s.temp.path + "/\uD55C\uAE00/\uD55C.yml";
  const CliFolder::Run run = s.Call(
      {"batch", "--config", s.config, "--auto-increment", "--lines", s.lines, "--server", missing});
  EXPECT_EQ(run.status, kExitRefused);
  // The message names the path as it is.
  EXPECT_NE(run.err.find(missing + ": "), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(FsPath(missing)));
  EXPECT_FALSE(HasQuestionMarkName(s.temp.path));
  EXPECT_EQ(s.Client(), "");
}

TEST(NativePaths, ConfigurationAndLinesFilesAtSuchNames) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.label);
    CliFolder s;
    const NamedTargets named(s, c);
    FormValues form = s.form;
    form.clientFilePath = named.client;
    form.serverFilePath = named.server;
    const std::string config = FromFsPath(FsPath(named.server).replace_extension(".ini"));
    const std::string lines = FromFsPath(FsPath(named.client).replace_extension(".txt"));
    ASSERT_TRUE(SaveConfiguration(form, config).ok());
    fs::copy_file(FsPath(s.lines), FsPath(lines));
    const CliFolder::Run run =
        s.Call({"batch", "--config", config, "--auto-increment", "--lines", lines});
    ASSERT_EQ(run.status, kExitDone) << run.err;
    EXPECT_NE(ReadFile(named.client), kClientStart);
    EXPECT_NE(ReadFile(named.server), kServerStart);
    EXPECT_FALSE(HasQuestionMarkName(s.temp.path));

    const std::string made = s.temp.path + "/\U0001F3A9-init.ini";
    EXPECT_EQ(s.Call({"config", "init", "--config", made}).status, kExitDone);
    EXPECT_TRUE(fs::exists(FsPath(made)));
    EXPECT_EQ(s.Call({"config", "show", "--config", made}).status, kExitDone);
  }
}

// The bytes of a saved configuration, and what loading them gives back.
TEST(NativePaths, SavedPathsTheCodePageLacksComeBackExactly) {
  TempFolder temp;
  const std::string path = temp.path + "/qv_configure.ini";
  struct Case {
    const char* label;
    std::string client, server, database;
  };
  const Case cases[] = {
      {"Hangul folder", "/srv/\uD55C\uAE00/item.lub", "/srv/\uD55C\uAE00/\uD55C.yml", ""},
      {"emoji and a percent sign", "\U0001F3A9 100%.lub", "db/item_db.yml", "/srv/\U0001F3A9/db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FormValues form = DefaultFormValues();
    form.clientFilePath = c.client;
    form.serverFilePath = c.server;
    form.settings.serverDatabaseFolder = c.database;
    ASSERT_TRUE(SaveConfiguration(form, path).ok());
    const std::string saved = ReadFile(path);
    EXPECT_TRUE(IsValidCodePage(saved));
    // Key 5 holds the lossy form, the tool's section the bytes.
    EXPECT_NE(saved.find("5=" + Utf8ToCodePage(c.client).bytes() + "\r\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("ClientFilePath=" + EscapePathBytes(c.client)), std::string::npos);
    // `config show` lists what the "?" stand for.
    EXPECT_NE(CodePageToUtf8(ListedKeysText(ListConfiguration(saved)))
                  .find("ClientFilePath  客户端文件路径的字节  " + EscapePathBytes(c.client)),
              std::string::npos);
    const FormValues loaded = [&] {
      FormValues values = DefaultFormValues();
      ApplyFieldUpdates(LoadConfiguration(path).value, values);
      return values;
    }();
    EXPECT_EQ(loaded.clientFilePath, c.client);
    EXPECT_EQ(loaded.serverFilePath, c.server);
    EXPECT_EQ(loaded.settings.serverDatabaseFolder, c.database);

    // Key 5 edited by hand wins over the escaped bytes.
    std::string edited = saved;
    edited.replace(edited.find("5=" + Utf8ToCodePage(c.client).bytes()),
                   2 + Utf8ToCodePage(c.client).bytes().size(),
                   "5=" + Utf8ToCodePage("其他.lub").bytes());
    WriteFile(path, edited);
    FormValues handEdited = DefaultFormValues();
    ApplyFieldUpdates(LoadConfiguration(path).value, handEdited);
    EXPECT_EQ(handEdited.clientFilePath, "其他.lub");
    EXPECT_EQ(handEdited.serverFilePath, c.server);

    // Saved again with names GBK holds: the escaped keys are emptied.
    form.clientFilePath = "其他.lub";
    form.serverFilePath = "item_db.yml";
    form.settings.serverDatabaseFolder = {};
    ASSERT_TRUE(SaveConfiguration(form, path).ok());
    EXPECT_NE(ReadFile(path).find("ClientFilePath=\r\n"), std::string::npos);
    WriteFile(path, "");
  }
}

TEST(NativePaths, PathsTheCodePageHoldsKeepTheFileAsItWas) {
  TempFolder temp;
  const std::string path = temp.path + "/qv_configure.ini";
  FormValues form = DefaultFormValues();
  form.clientFilePath = "中文/itemInfo.lub";
  form.serverFilePath = "/srv/db/item_db.yml";
  ASSERT_TRUE(SaveConfiguration(form, path).ok());
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved.find("5=" + Utf8ToCodePage("中文/itemInfo.lub").bytes() + "\r\n"),
            std::string::npos);
  EXPECT_EQ(saved.find("itemsmith"), std::string::npos) << saved;  // no section of the tool's
  FormValues loaded = DefaultFormValues();
  ApplyFieldUpdates(LoadConfiguration(path).value, loaded);
  EXPECT_EQ(loaded.clientFilePath, "中文/itemInfo.lub");  // UTF-8, as the file system names it
  ASSERT_TRUE(SaveConfiguration(loaded, path).ok());
  EXPECT_EQ(ReadFile(path), saved);
}

TEST(NativePaths, EscapedBytesRoundTrip) {
  const std::string bytes = "a %\xFF\x01\xED\x95\x9C/b";
  EXPECT_EQ(EscapePathBytes(bytes), "a%20%25%FF%01%ED%95%9C/b");
  EXPECT_EQ(UnescapePathBytes(EscapePathBytes(bytes)), bytes);
  EXPECT_EQ(UnescapePathBytes("%G0"), "");
  EXPECT_EQ(UnescapePathBytes("%A"), "");
  // A broken escaped key falls back to the code-page key.
  EXPECT_EQ(LoadStoredPath(Utf8ToCodePage("中.yml"), "%Z"), "中.yml");
  EXPECT_EQ(NativePathFromRecord(Utf8ToCodePage("中.yml")), "中.yml");
  EXPECT_EQ(NativePathFromRecord("\uD55C.yml"), "\uD55C.yml");
}

// Earlier versions kept journal paths in the code page: such a journal is still acted on.
TEST(NativePaths, AnEarlierJournalWithACodePagePathIsRecovered) {
  TempFolder temp;
  fs::create_directories(FsPath(temp.path + "/中文"));
  const std::string server = temp.path + "/中文/item_db.yml";
  WriteFile(server, std::string(kServerStart) + "  - Id: 5");  // cut short
  JournalFile file = Recorded(server, std::string(kServerStart).size(), 100);
  file.path = Utf8ToCodePage(server);
  const Result<std::string> text = JournalText({1, {file}});
  ASSERT_TRUE(text.ok());
  const std::string state = temp.path + "/state";
  fs::create_directories(FsPath(state));
  WriteFile(state + "/" + std::string(kAppendJournalPrefix) + "0123456789abcdef", text.value);
  const Utf8Text notice = RecoverAppendJournals(state);
  EXPECT_NE(notice.find("中文/item_db.yml"), std::string::npos) << notice;
  EXPECT_EQ(ReadFile(server), kServerStart);
  EXPECT_TRUE(AppendJournalsIn(state).empty());
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// An earlier version's last-write record: its paths and its name in the code page.
TEST(NativePaths, AnEarlierLastWriteRecordIsStillUndone) {
  CliFolder s;
  const PathCase c{"GBK folder", "中文/itemInfo.lub", "中文/item_db.yml"};
  const NamedTargets named(s, c);
  const std::vector<std::string> targets = {"--client", named.client, "--server", named.server};
  std::vector<std::string> args = {"insert", "--config", s.config};
  args.insert(args.end(), targets.begin(), targets.end());
  ASSERT_EQ(s.Call(args).status, kExitDone);

  // Rewritten as the earlier version kept it.
  const std::string record = LastWritePath(s.state, named.client, named.server);
  std::string text = ReadFile(record);
  for (const std::string& path : {named.client, named.server}) {
    text.replace(text.find(Hex(path)), Hex(path).size(), Hex(Utf8ToCodePage(path)));
  }
  fs::remove(FsPath(record));
  const std::string earlier =
      PairFilePath(s.state, "lastwrite-",
                   {Utf8ToCodePage(FromFsPath(fs::canonical(FsPath(named.client)))),
                    Utf8ToCodePage(FromFsPath(fs::canonical(FsPath(named.server))))});
  ASSERT_NE(earlier, record);
  WriteFile(earlier, text);

  args = {"undo", "--config", s.config};
  args.insert(args.end(), targets.begin(), targets.end());
  const CliFolder::Run run = s.Call(args);
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(ReadFile(named.client), kClientStart);
  EXPECT_EQ(ReadFile(named.server), kServerStart);
  EXPECT_FALSE(fs::exists(FsPath(earlier)));
}

}  // namespace
}  // namespace itemsmith
