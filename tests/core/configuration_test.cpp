/*
 * Tests the configuration file end to end: saving a form, loading it back, the exact bytes
 * written, merging into hand-made files, and the refusals of load and save. Each fixture test gets
 * its own empty temporary folder, with the file path built inside it. Save wraps
 * SaveConfiguration, and Loaded wraps LoadConfiguration followed by ApplyFieldUpdates, so every
 * load applies its updates onto a given form. Values are compared as code-page bytes, so UTF-8
 * literals pass through G first. The last test has no fixture and checks how a UTF-8 file is read
 * and then saved back.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/profile_file.h"
#include "support/stored_value.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

using V = FormValues;

// The text fields the file stores, in key order, and its two paths.
const TextField kTextFields[] = {
    &V::weight,        &V::view,          &V::idStep,     &V::itemId,       &V::itemName,
    &V::description,   &V::script,        &V::useDelay,   &V::attackRange,  &V::slots,
    &V::buyPrice,      &V::sellPrice,     &V::armorLevel, &V::weaponLevel,  &V::modelName,
    &V::equipLevelMax, &V::equipLevelMin, &V::sampleLine, &V::samplePattern};
const PathField kPathFields[] = {&V::clientFilePath, &V::serverFilePath};

// Turns a UTF-8 literal into the code-page bytes that the file and FormValues hold, so
// expectations match byte for byte.
CodePageText G(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// `form` after loading the file at `path`; a refused load leaves it as it was.
FormValues Loaded(FormValues form, std::string_view path) {
  const Result<FieldUpdates> loaded = LoadConfiguration(path);
  // A refused load fails the test here but still returns the form, so the caller's own checks then
  // report what differs.
  EXPECT_TRUE(loaded.ok()) << loaded.status.message();
  if (loaded.ok()) ApplyFieldUpdates(loaded.value, form);
  return form;
}

// gtest builds a fresh fixture for each test, so every test starts with an empty temporary folder.
class Configuration : public ::testing::Test {
 protected:
  std::string Slurp() const { return ReadFile(path_); }
  void Put(const std::string& bytes) const { WriteFile(path_, bytes); }
  void Save(const FormValues& values) const {
    const Status saved = SaveConfiguration(values, path_);
    EXPECT_TRUE(saved.ok()) << saved.message();
  }
  // Counts every entry in the test folder; tests use it to show that a load created nothing and a
  // save left no extra file.
  size_t EntryCount() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++count;
    return count;
  }

  // Members are initialized in declaration order, so temp_ must come first: folder_ refers to its
  // path, and path_ is computed from folder_.
  TempFolder temp_;
  const std::string& folder_ = temp_.path;
  const std::string path_ = ConfigurationPath(folder_);
};

TEST_F(Configuration, PathIsNextToTheProgram) {
  // The file sits directly inside the given folder under a fixed name.
  EXPECT_EQ(ConfigurationPath("/opt/tool"), "/opt/tool/qv_configure.ini");
}

TEST_F(Configuration, PathsFolder) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // A bare file name yields "." and a file at the root yields "/", so the folder is never an empty
  // string.
  const Case cases[] = {{"/opt/tool/qv_configure.ini", "/opt/tool"},
                        {"/qv_configure.ini", "/"},
                        {"qv_configure.ini", "."},
                        {"tool/qv_configure.ini", "tool"}};
  for (const Case& k : cases) EXPECT_EQ(ConfigurationFolder(k.path), k.folder) << k.path;
}

TEST_F(Configuration, SaveThenLoadRestoresTheWholeForm) {
  FormValues source = DefaultFormValues();
  // Each value tests an edge of storage: CRLF breaks with leading indentation, a trailing blank,
  // blanks at both ends, a value wholly in quotes, one starting with "=", and an empty path.
  source.description = G("第一行\r\n    第二行缩进四格\r\n末行 ");
  source.script =
      "    Script: |\r\n      bonus bStr,5;\r\n\tif (1) {\r\n        end;\r\n      }\r\n";
  source.itemName = G("  [时装]小白兔  ");  // blanks at both ends
  source.modelName = G("荤苞");
  source.samplePattern = "\"(.*?)\"";  // wholly in quotes
  source.sampleLine = "'quoted'";
  source.serverFilePath = G("/srv/数据/item_db.yml");
  source.clientFilePath = "";
  source.weight = "=5;";
  source.jobs[1] = source.jobs[3] = true;  // 初心者, 剑士
  source.flags[0] = source.flags[6] = true;
  source.trade[8] = true;

  Save(source);
  const std::string saved = Slurp();
  // The file on disk equals SerializeConfiguration of the same form, so the save writes exactly
  // the serialized text.
  EXPECT_EQ(saved, SerializeConfiguration(source));
  // List positions are stored 1-based, each after a bar: jobs 1 and 3 become "|2|4", flags 0 and 6
  // under key 20 become "|1|7", and trade 8 under key 22 becomes "|9".
  EXPECT_EQ(StoredValue(saved, "0", "21"), "|2|4");
  EXPECT_EQ(StoredValue(saved, "0", "20"), "|1|7");
  EXPECT_EQ(StoredValue(saved, "0", "22"), "|9");

  FormValues target = DefaultFormValues();
  // A value already in the target must be overwritten by the stored empty path, so an empty key
  // clears its field rather than being skipped.
  target.clientFilePath = "left over";
  target = Loaded(target, path_);
  for (TextField field : kTextFields) {
    EXPECT_EQ(target.*field, source.*field) << CodePageToUtf8(source.*field);
  }
  for (PathField field : kPathFields) EXPECT_EQ(target.*field, source.*field);
  EXPECT_EQ(target.flags, source.flags);
  EXPECT_EQ(target.jobs, source.jobs);
  EXPECT_EQ(target.trade, source.trade);
}

TEST_F(Configuration, SavedFileHasTheseBytes) {
  FormValues form = DefaultFormValues();
  form.jobs[1] = form.jobs[3] = true;
  Save(form);

  // Inside values each blank is written as b and each line break as n; key 9's script ends with a
  // line break, so n comes right before the real CRLF.
  const std::string b = "st-k-qv";
  const std::string n = "qv-/n-qv";
  const std::string six = b + b + b + b + b + b;
  // Default form with jobs 1 and 3 checked: section [0], keys 1 to 24 in order, CRLF after each,
  // and empty lists (keys 20 and 22) written as a bare "key=".
  const std::string expected =
      "[0]\r\n"
      "1=0\r\n"
      "2=0\r\n"
      "3=1\r\n"
      "4=2000001\r\n"
      "5=\r\n"
      "6=\r\n"
      "7=\xB2\xE2\xCA\xD4\xB5\xC0\xBE\xDF\r\n"  // 测试道具
      "8=" +
      G("简朴美丽的发冠.").bytes() + n + "MaxHP" + b + "+1000" + n + "MaxSP" + b + "+1000\r\n" +
      "9=" + b + b + b + b + "Script:" + b + "|" + n + six + "bonus" + b + "bMaxHP,1000;" + n +
      six + "bonus" + b + "bMaxSP,1000;" + n + "\r\n" +
      "10=100\r\n"
      "11=0\r\n"
      "12=1\r\n"
      "13=10000\r\n"
      "14=0\r\n"
      "15=1\r\n"
      "16=1\r\n"
      "17=\xBB\xE7\xB0\xFA\r\n"
      "18=0\r\n"
      "19=0\r\n"
      "20=\r\n"
      "21=|2|4\r\n"
      "22=\r\n"
      "23=" +
      G("White_Rabbit--1656--[时装]小白兔").bytes() + "\r\n" + "24=^(.*?)--(.*?)--(.*?)$\r\n";
  EXPECT_EQ(Slurp(), expected);
}

// A file written elsewhere and edited by hand: GBK, CR LF, a comment, other
// sections around, quoted and padded values, keys out of order, bad list positions.
TEST_F(Configuration, LoadsAHandMadeFileAndKeepsItsOtherLinesOnSave) {
  // Lines outside section [0] must come back unchanged on save.
  const std::string head = "; written by hand\r\n[window]\r\nx=10\r\n\r\n";
  const std::string tail = "\r\n[other]\r\n1=not this one\r\n";
  // On load, keys and values are trimmed, quotes around a value are dropped, a line starting with
  // ";" is ignored, and of the two lines with key 1 the first one wins.
  const std::string section =
      "[0]\r\n"
      "2 = \t1656 \r\n"
      "7=\"" +
      G("小白兔").bytes() + "\"\r\n" + "8=" + G("第一行").bytes() +
      "qv-/n-qvst-k-qvst-k-qvst-k-qvst-k-qv" + G("第二行").bytes() + "\r\n" +
      ";9=commented out\r\n"
      "9=bonus bStr,1;\r\n"
      "21=|1|3|99|0|-2|abc|\r\n"
      "23='White_Rabbit--1656'\r\n"
      "1=5\r\n"
      "1=duplicate\r\n";
  Put(head + section + tail);

  FormValues form = DefaultFormValues();
  form.jobs[5] = true;
  form.flags[2] = true;
  // Loading merges into the form rather than replacing it.
  form = Loaded(form, path_);

  EXPECT_EQ(form.weight, "5");
  EXPECT_EQ(form.view, "1656");
  EXPECT_EQ(form.itemName, G("小白兔"));
  EXPECT_EQ(form.description, G("第一行\r\n    第二行"));
  EXPECT_EQ(form.script, "bonus bStr,1;");
  EXPECT_EQ(form.sampleLine, "White_Rabbit--1656");
  // Keys absent from the section load as empty text, not as the form's defaults.
  for (TextField missing : {&V::idStep, &V::itemId, &V::sellPrice, &V::samplePattern}) {
    EXPECT_EQ(form.*missing, "");
  }
  // Of "|1|3|99|0|-2|abc|", only 1 and 3 name one of the 24 jobs; the rest are dropped, and the
  // checked job 5 is kept, so jobs 0, 2 and 5 end up set.
  std::vector<bool> jobs(24, false);
  jobs[0] = jobs[2] = jobs[5] = true;  // stored 1 and 3; 5 was checked and stays
  EXPECT_EQ(form.jobs, jobs);
  std::vector<bool> flags(7, false);
  flags[2] = true;
  // The file has no key 20, so the checked flag 2 survives the load.
  EXPECT_EQ(form.flags, flags);

  form.itemId = "42";
  Save(form);
  const std::string saved = Slurp();
  // The save uses the existing file's text as its base, keeping other sections, comments and
  // duplicates while rewriting the values it owns.
  EXPECT_EQ(saved, SerializeConfiguration(form, head + section + tail));
  ASSERT_GE(saved.size(), head.size() + tail.size());
  EXPECT_EQ(saved.substr(0, head.size() + 5), head + "[0]\r\n");
  EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail);
  EXPECT_NE(saved.find("\r\n;9=commented out\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n1=5\r\n1=duplicate\r\n"), std::string::npos);
  // The key keeps its hand-written spelling "2 =" while its value loses its padding.
  EXPECT_NE(saved.find("\r\n2 =1656\r\n"), std::string::npos);  // value rewritten in place
  // Key 4 was missing from the section, so the save adds it.
  EXPECT_EQ(StoredValue(saved, "0", "4"), "42");
  // Jobs 0, 2 and 5 are written back 1-based as "|1|3|6".
  EXPECT_EQ(StoredValue(saved, "0", "21"), "|1|3|6");
  EXPECT_EQ(StoredValue(saved, "other", "1"), "not this one");
}

TEST_F(Configuration, LongScriptIsNotCut) {
  std::string script;
  // Each line starts with six blanks, each of which becomes a longer marker on disk, so the file
  // grows well past the 50 KiB of script.
  while (script.size() < 50 * 1024)
    script += "      bonus2 bAddEle,Ele_Fire,10; // " + G("火").bytes() + "\r\n";
  FormValues source = DefaultFormValues();
  source.script = CodePageText(script);
  Save(source);
  ASSERT_GT(Slurp().size(), 80u * 1024);  // blanks stored as markers: well past any buffer

  // The whole script loads back, so neither the save nor the load shortens long values.
  EXPECT_EQ(Loaded(DefaultFormValues(), path_).script, script);
}

TEST_F(Configuration, LineBreaksAlwaysBecomeTheMarker) {
  FormValues source = DefaultFormValues();
  source.itemName = "a\nb\rc\r\nd";             // lone LF and CR too
  source.description = "x\ny";                  // multi-line field
  source.sampleLine = "literal qv-/n-qv here";  // the marker as text
  Save(source);
  const std::string saved = Slurp();
  // Every kind of break becomes one marker, so no raw break splits the stored value.
  EXPECT_EQ(StoredValue(saved, "0", "7"), "aqv-/n-qvbqv-/n-qvcqv-/n-qvd");
  EXPECT_EQ(saved.find("\r\nb"), std::string::npos);
  // Exactly 25 line feeds: one after the header and one per key, none from inside values.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 25);  // header and 24 keys

  const FormValues target = Loaded(DefaultFormValues(), path_);
  // On load each marker becomes CRLF, whatever break it replaced.
  EXPECT_EQ(target.itemName, "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(target.description, "x\r\ny");
  // Marker text typed into a value is not escaped and loads back as a line break.
  EXPECT_EQ(target.sampleLine, "literal \r\n here");
}

TEST_F(Configuration, MissingFileEmptiesTextFieldsAndKeepsLists) {
  FormValues form = DefaultFormValues();
  form.trade[4] = true;
  const FormValues before = form;
  form = Loaded(form, path_);
  // A missing file is not an error by default: every text and path field is emptied, while jobs,
  // flags and trade keep their checks.
  for (TextField field : kTextFields) EXPECT_EQ(form.*field, "") << before.*field;
  for (PathField field : kPathFields) EXPECT_EQ(form.*field, "") << before.*field;
  EXPECT_EQ(form.trade, before.trade);
  EXPECT_EQ(form.jobs, before.jobs);
  EXPECT_EQ(form.flags, before.flags);
  EXPECT_EQ(EntryCount(), 0u);  // loading creates nothing

  // The command line names a file that must be there.
  const Result<FieldUpdates> required = LoadConfiguration(path_, /*mustExist=*/true);
  ASSERT_FALSE(required.ok());
  // rfind at position 0 checks that the message starts with the refusal prefix followed by the
  // path.
  EXPECT_EQ(required.status.message().rfind(std::string("配置未载入：") + path_, 0), 0u)
      << required.status.message();
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(Configuration, UnreadableFileIsRefusedWithItsPath) {
  std::filesystem::create_directory(path_);
  // A folder at the file's path cannot be read as a file, so the load is refused whether or not
  // the file must exist.
  for (bool mustExist : {false, true}) {
    const Result<FieldUpdates> loaded = LoadConfiguration(path_, mustExist);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.status.message().rfind(std::string("配置未载入：") + path_, 0), 0u)
        << loaded.status.message();
  }
}

TEST_F(Configuration, FailedSaveKeepsTheOldFileAndSaysWhy) {
  // A folder in place of the file, and a program folder that does not exist.
  std::filesystem::create_directory(path_);
  const FormValues form = DefaultFormValues();
  Status saved = SaveConfiguration(form, path_);
  // The refused save leaves the folder in the way as it is.
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind(std::string("配置未保存：") + path_, 0), 0u);

  const std::string missing = ConfigurationPath(folder_ + "/missing");
  saved = SaveConfiguration(form, missing);
  // A save into a folder that does not exist fails without creating that folder.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind(std::string("配置未保存：") + missing, 0), 0u);
}

// The identifier alone, as a command-line insert stores it: a whole form saved would
// also rewrite the spaced key and encode the blank of the script's key.
TEST_F(Configuration, SavingTheIdentifierAloneKeepsEveryOtherByte) {
  Put("; mine\r\n[0]\r\n1 = 0\r\n4=7\r\n9=a b\r\n[x]\r\n4=7\r\n");
  ASSERT_TRUE(SaveConfiguredItemId("8", path_).ok());
  // Only the value of key 4 in section "0" changes; the spaced key "1 = 0", the blank in key 9 and
  // key 4 of section [x] keep their bytes.
  EXPECT_EQ(Slurp(), "; mine\r\n[0]\r\n1 = 0\r\n4=8\r\n9=a b\r\n[x]\r\n4=7\r\n");
  EXPECT_EQ(Loaded(DefaultFormValues(), path_).itemId, "8");

  // Refused, nothing made or changed: a file without section "0", no file, a folder.
  Put("[x]\r\n4=7\r\n");
  Status saved = SaveConfiguredItemId("9", path_);
  EXPECT_EQ(saved.message().rfind(std::string("配置未保存：") + path_, 0), 0u);
  // Without section "0" the identifier is not added, and the file stays byte for byte.
  EXPECT_EQ(Slurp(), "[x]\r\n4=7\r\n");
  std::filesystem::remove(path_);
  saved = SaveConfiguredItemId("9", path_);
  EXPECT_EQ(saved.message().rfind(std::string("配置未保存：") + path_, 0), 0u);
  // With no file, none is created.
  EXPECT_FALSE(std::filesystem::exists(path_));
  std::filesystem::create_directory(path_);
  saved = SaveConfiguredItemId("9", path_);
  // A folder at the path is refused as well.
  EXPECT_EQ(saved.message().rfind(std::string("配置未保存：") + path_, 0), 0u);
}

#ifndef _WIN32  // a file-size limit is POSIX's; Windows has none to set
TEST_F(Configuration, SaveThatRunsOutOfSpaceKeepsTheOldFile) {
  const std::string old = "; mine\r\n[0]\r\n4=7\r\n";
  Put(old);
  FormValues form = DefaultFormValues();
  form.script = CodePageText(64 * 1024, 'x');

  // A file-size limit makes the write fail part way, as a full disk would.
  rlimit saved{};
  // RLIMIT_FSIZE caps how large the process may make a file; at 4096 bytes the 64 KiB script
  // cannot be written whole.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past the limit raises SIGXFSZ, which by default ends the process; ignoring it makes the
  // write fail with an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status status = SaveConfiguration(form, path_);
  // The limit and the signal handler are restored before the checks that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  // The failed save leaves the old file's bytes exactly as they were.
  EXPECT_EQ(Slurp(), old);
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind
  ASSERT_FALSE(status.ok());
  // The error message names the path.
  EXPECT_NE(status.message().find(path_), std::string::npos);
}
#endif

TEST_F(Configuration, ConcurrentSavesAndLoadsLeaveAValidFile) {
  // Four savers each write 10 times with their own identifier, 1000 to 1003, while one reader
  // loads 20 times.
  constexpr int kSavers = 4;
  constexpr int kRounds = 10;
  const std::string description = G("说明\r\n    缩进");
  std::vector<std::thread> threads;
  for (int t = 0; t < kSavers; ++t) {
    // t is captured by value so each thread keeps its own index; the rest is shared by reference
    // and outlives the threads because all are joined below.
    threads.emplace_back([&, t] {
      FormValues form = DefaultFormValues();
      form.itemId = CodePageText(std::to_string(1000 + t));
      form.description = CodePageText(description);
      for (int round = 0; round < kRounds; ++round) Save(form);
    });
  }
  threads.emplace_back([&] {
    for (int round = 0; round < kRounds * 2; ++round) {
      const FormValues form = Loaded(DefaultFormValues(), path_);
      // Either no file yet (everything empty) or one whole save: never a part of one.
      if (!form.itemId.empty()) {
        EXPECT_EQ(form.description, description);
      }
    }
  });
  for (std::thread& thread : threads) thread.join();

  const std::string saved = Slurp();
  // The final file is one complete save: header first, 25 lines, an identifier from one of the
  // savers, and no leftover files beside it.
  EXPECT_EQ(saved.rfind("[0]\r\n", 0), 0u);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 25);
  const int id = std::stoi(StoredValue(saved, "0", "4"));
  EXPECT_GE(id, 1000);
  EXPECT_LT(id, 1000 + kSavers);
  EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
}  // namespace itemsmith

namespace itemsmith {
namespace {

// A configuration an editor saved in UTF-8 loads with its Chinese text and is saved back
// in the code page; one holding a character the code page lacks is refused, never
// loaded or saved as "?".
TEST(ConfigurationEncoding, AUtf8FileLoadsAndIsSavedBackInTheCodePage) {
  TempFolder temp;
  const std::string path = temp.path + "/qv_configure.ini";
  // Runs once without and once with a UTF-8 byte-order mark.
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(mark.empty() ? "without mark" : "with mark");
    WriteFile(path, mark + "[0]\r\n7=\xE5\xB0\x8F\xE7\x99\xBD\xE5\x85\x94\r\n; \xE6\xB3\xA8\r\n");
    // A UTF-8 value loads as its code-page text.
    EXPECT_EQ(Loaded(DefaultFormValues(), path).itemName, Utf8ToCodePage("小白兔"));
    ASSERT_TRUE(SaveConfiguration(DefaultFormValues(), path).ok());
    const std::string saved = ReadFile(path);
    // The save drops the mark and writes the comment line in the code page as well.
    EXPECT_FALSE(saved.starts_with("\xEF\xBB\xBF"));
    EXPECT_NE(saved.find("; " + Utf8ToCodePage("注").bytes()), std::string::npos);
  }

  // A character the code page lacks: the load is refused, with its code point in the message.
  WriteFile(path, "[0]\r\n7=\xED\x95\x9C\r\n");
  const Result<FieldUpdates> refused = LoadConfiguration(path);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status.message().find("配置未载入："), std::string::npos);
  EXPECT_NE(refused.status.message().find("（U+D55C）"), std::string::npos);
  // The save is refused too and leaves the file's bytes unchanged.
  EXPECT_FALSE(SaveConfiguration(DefaultFormValues(), path).ok());
  EXPECT_EQ(ReadFile(path), "[0]\r\n7=\xED\x95\x9C\r\n");
}

}  // namespace
}  // namespace itemsmith
