#include "entries/append_entries.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "entries/client_entry.h"
#include "entries/entry_writer.h"
#include "entries/server_entry.h"
#include "fileutil/append_file.h"
#include "fileutil/file_helpers.h"
#include "model/form_values.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// The form's defaults aimed at two files in `folder`, which already hold some text.
struct Fixture {
  explicit Fixture(const TempFolder& temp) {
    values = DefaultFormValues();
    values.clientFilePath = temp.path + "/itemInfo_Sak.lub";
    values.serverFilePath = temp.path + "/item_db.yml";
    WriteFile(values.clientFilePath, kClientBefore);
    WriteFile(values.serverFilePath, kServerBefore);
  }
  static constexpr const char* kClientBefore = "tbl = {\r\n";
  static constexpr const char* kServerBefore = "Body:\r\n";
  FormValues values;
};

TEST(AppendToFile, AddsExactlyTheBytesAtTheEnd) {
  TempFolder temp;
  const std::string path = temp.path + "/file";
  WriteFile(path, "before\r\n");
  const Status appended = AppendToFile(path, std::string("a\0b\r\n", 5));
  EXPECT_TRUE(appended.ok());
  EXPECT_TRUE(AppendToFile(path, "").ok());
  EXPECT_EQ(ReadFile(path), std::string("before\r\na\0b\r\n", 13));
  EXPECT_EQ(appended.message(), "");  // success carries no reason
}

TEST(AppendToFile, RefusesWhatIsNotAnExistingFile) {
  TempFolder temp;
  fs::create_directory(temp.path + "/folder");
  ::mkfifo((temp.path + "/fifo").c_str(), 0666);  // no reader: an open must not hang
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {temp.path + "/missing", "文件或文件夹不存在"},
      {temp.path + "/no/parent", "文件或文件夹不存在"},
      {temp.path + "/folder", "这是一个文件夹，不是文件"},
      {temp.path + "/fifo", "No such device or address"},  // the C library's text
      {"/dev/null", "不是普通文件，无法追加"},             // could not be cut back after a failure
      {"", "文件或文件夹不存在"},
  };
  for (const Case& c : cases) {
    const Status appended = AppendToFile(c.path, "entry");
    EXPECT_FALSE(appended.ok()) << c.path;
    EXPECT_EQ(appended.message(), Utf8ToCodePage(c.reason)) << c.path;
  }
  EXPECT_FALSE(fs::exists(temp.path + "/missing"));  // never created
  EXPECT_FALSE(fs::exists(temp.path + "/no"));
  EXPECT_TRUE(fs::is_empty(temp.path + "/folder"));
}

TEST(AppendBuiltEntries, BothFilesGrowByExactlyTheirEntries) {
  TempFolder temp;
  Fixture f(temp);
  NoticeRecorder notices;
  AppendBuiltEntries(BuildEntries(f.values), notices);
  EXPECT_EQ(ReadFile(f.values.clientFilePath), Fixture::kClientBefore + BuildClientEntry(f.values));
  EXPECT_EQ(ReadFile(f.values.serverFilePath), Fixture::kServerBefore + BuildServerEntry(f.values));
  EXPECT_TRUE(notices.notices().empty());
}

TEST(AppendBuiltEntries, AFileThatCannotBeWrittenGetsNothingAndANotice) {
  TempFolder temp;
  Fixture f(temp);
  fs::create_directory(temp.path + "/folder.lub");
  struct Case {
    std::string clientPath;
    std::string reason;
  };
  const Case cases[] = {
      {temp.path + "/missing.lub", "文件或文件夹不存在"},
      {temp.path + "/folder.lub", "这是一个文件夹，不是文件"},
      {"", "文件或文件夹不存在"},
  };
  std::string server = Fixture::kServerBefore;
  for (const Case& c : cases) {
    FormValues values = f.values;
    values.clientFilePath = c.clientPath;
    NoticeRecorder notices;
    AppendBuiltEntries(BuildEntries(values), notices);
    // The other file is still handled.
    server += BuildServerEntry(values);
    EXPECT_EQ(ReadFile(values.serverFilePath), server);
    const std::string name = c.clientPath.empty() ? Utf8ToCodePage("（路径为空）") : c.clientPath;
    EXPECT_EQ(notices.notices(), std::vector<std::string>{name + ": " + Utf8ToCodePage(c.reason)});
  }
  EXPECT_FALSE(fs::exists(temp.path + "/missing.lub"));
  EXPECT_EQ(ReadFile(f.values.clientFilePath), Fixture::kClientBefore);
}

// A write that stops part-way (the file-size limit lets a few bytes through, then
// refuses) must not leave half an entry: the file is cut back to its old length, and
// the other file is still written. Runs in a child process, which alone gets the limit.
TEST(AppendBuiltEntries, AShortWriteIsCutBackToThePreviousLength) {
  TempFolder temp;
  Fixture f(temp);
  const std::string clientBefore(8192, 'c');  // larger than the whole server entry
  WriteFile(f.values.clientFilePath, clientBefore);
  const std::string serverEntry = BuildServerEntry(f.values);
  ASSERT_LT(serverEntry.size() + std::string(Fixture::kServerBefore).size(), 8192u);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a refused write then fails with EFBIG
    const rlimit limit{8192 + 16, 8192 + 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const CodePageText reason = ErrorText(EFBIG);
    const Status clientStatus = AppendToFile(f.values.clientFilePath, std::string(100, 'x'));
    const bool client = clientStatus.ok();
    const std::string error = clientStatus.message();
    NoticeRecorder notices;
    AppendBuiltEntries(BuildEntries(f.values), notices);
    const bool noticed =
        notices.notices() == std::vector<std::string>{f.values.clientFilePath + ": " + reason};
    ::_exit(!client && error == reason && noticed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(f.values.clientFilePath), clientBefore.size());
  EXPECT_TRUE(ReadFile(f.values.clientFilePath) == clientBefore);
  EXPECT_EQ(ReadFile(f.values.serverFilePath), Fixture::kServerBefore + serverEntry);
}

FormValues WithId(FormValues values, int id) {
  values.itemId = NumberToText(id);
  return values;
}

// What a press queues when its checks pass, or when they refuse.
bool Accept(const BuiltEntries&) { return true; }
bool Refuse(const BuiltEntries&) { return false; }

TEST(EntryWriter, WritesWholeEntriesInSubmissionOrder) {
  TempFolder temp;
  Fixture f(temp);
  std::string client = Fixture::kClientBefore;
  std::string server = Fixture::kServerBefore;
  NoticeRecorder notices;
  EntryWriter writer(notices);
  for (int id = 2000001; id <= 2000100; ++id) {
    const FormValues values = WithId(f.values, id);
    client += BuildClientEntry(values);
    server += BuildServerEntry(values);
    writer.Submit(BuildEntries(values), Accept);
  }
  writer.Drain();
  EXPECT_EQ(ReadFile(f.values.clientFilePath), client);
  EXPECT_EQ(ReadFile(f.values.serverFilePath), server);
  EXPECT_TRUE(notices.notices().empty());

  // The writer goes on serving after a drain; entries their check refuses are dropped
  // without a word (the check tells), and those after them are still written.
  writer.Submit(BuildEntries(WithId(f.values, 2)), Refuse);
  writer.Submit(BuildEntries(WithId(f.values, 1)), Accept);
  writer.Drain();
  EXPECT_TRUE(notices.notices().empty());
  EXPECT_EQ(ReadFile(f.values.clientFilePath), client + BuildClientEntry(WithId(f.values, 1)));
}

TEST(EntryWriter, DestructionFinishesEveryQueuedAppend) {
  TempFolder temp;
  Fixture f(temp);
  std::string client = Fixture::kClientBefore;
  NoticeRecorder notices;
  {
    EntryWriter writer(notices);
    for (int id = 1; id <= 200; ++id) {
      client += BuildClientEntry(WithId(f.values, id));
      writer.Submit(BuildEntries(WithId(f.values, id)), Accept);
    }
  }
  EXPECT_EQ(ReadFile(f.values.clientFilePath), client);
}

TEST(EntryWriter, FailuresArriveAsNoticesAfterDrain) {
  TempFolder temp;
  FormValues values = DefaultFormValues();
  values.clientFilePath = temp.path + "/a.lub";
  values.serverFilePath = temp.path + "/b.yml";
  NoticeRecorder notices;
  EntryWriter writer(notices);
  writer.Submit(BuildEntries(values), Accept);
  writer.Drain();
  EXPECT_EQ(notices.notices(),
            (std::vector<std::string>{
                values.clientFilePath + ": " + Utf8ToCodePage("文件或文件夹不存在"),
                values.serverFilePath + ": " + Utf8ToCodePage("文件或文件夹不存在")}));
}

TEST(EntryWriter, DrainWithNothingSubmittedReturns) {
  NoticeRecorder notices;
  EntryWriter writer(notices);
  writer.Drain();
}

}  // namespace
}  // namespace itemsmith
