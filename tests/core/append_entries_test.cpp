#include "entries/append_entries.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "entries/client_entry.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/server_entry.h"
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

// The insert action's pair append, with both files locked as the writer queue locks them.
void AppendPair(const FormValues& values, NoticeSink& notices, LastWriteLog* log = nullptr) {
  Result<TargetLocks> locks = TargetLocks::Take({values.clientFilePath, values.serverFilePath});
  ASSERT_TRUE(locks.ok()) << locks.status.message();
  AppendLockedPair(BuildEntries(values), locks.value, notices, log);
}

TEST(AppendChunks, AddsExactlyTheBytesAtTheEnd) {
  TempFolder temp;
  const std::string path = temp.path + "/file";
  WriteFile(path, "before\r\n");
  const Result<AppendRecord> appended = AppendChunks(path, OneChunk(std::string("a\0b\r\n", 5)));
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(appended.value.start, 8u);
  EXPECT_EQ(appended.value.end, 13u);
  EXPECT_TRUE(AppendChunks(path, OneChunk("")).ok());
  EXPECT_EQ(ReadFile(path), std::string("before\r\na\0b\r\n", 13));
  EXPECT_EQ(appended.status.message(), "");  // success carries no reason
}

TEST(AppendChunks, RefusesWhatIsNotAnExistingFile) {
  TempFolder temp;
  fs::create_directory(temp.path + "/folder");
#ifndef _WIN32
  ::mkfifo((temp.path + "/fifo").c_str(), 0666);  // no reader: an open must not hang
#endif
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {temp.path + "/missing", ": 无法打开：文件或文件夹不存在"},
      {temp.path + "/no/parent", ": 无法打开：文件或文件夹不存在"},
      {temp.path + "/folder", ": 无法打开：这是一个文件夹，不是文件"},
#ifndef _WIN32  // no FIFO in a folder, and no /dev there
      {temp.path + "/fifo", ": 不是普通文件，无法追加"},
      {"/dev/null", ": 不是普通文件，无法追加"},  // could not be cut back after a failure
#endif
      {"", "文件路径为空，请填写目标文件路径"},
  };
  for (const Case& c : cases) {
    const Result<AppendRecord> appended = AppendChunks(c.path, OneChunk("entry"));
    EXPECT_FALSE(appended.ok()) << c.path;
    EXPECT_EQ(appended.status.message(), c.path + std::string(c.reason)) << c.path;
  }
  EXPECT_FALSE(fs::exists(temp.path + "/missing"));  // never created
  EXPECT_FALSE(fs::exists(temp.path + "/no"));
  EXPECT_TRUE(fs::is_empty(temp.path + "/folder"));
}

TEST(AppendLockedPair, BothFilesGrowByExactlyTheirEntries) {
  TempFolder temp;
  Fixture f(temp);
  NoticeRecorder notices;
  LastWriteLog log;
  AppendPair(f.values, notices, &log);
  EXPECT_EQ(ReadFile(f.values.clientFilePath),
            Fixture::kClientBefore + BuildClientEntry(f.values).bytes());
  EXPECT_EQ(ReadFile(f.values.serverFilePath),
            Fixture::kServerBefore + BuildServerEntry(f.values).bytes());
  EXPECT_TRUE(notices.notices().empty());
  EXPECT_TRUE(log.UndoLast().ok());  // recorded as one write
  EXPECT_EQ(ReadFile(f.values.clientFilePath), Fixture::kClientBefore);
  EXPECT_EQ(ReadFile(f.values.serverFilePath), Fixture::kServerBefore);
}

// A missing client file alone lets the server file grow, with the client's notice; any
// other file that cannot be written keeps both files as they were.
TEST(AppendLockedPair, AFileThatCannotBeWrittenIsNamedAndThePairIsWholeOrNothing) {
  TempFolder temp;
  Fixture f(temp);
  fs::create_directory(temp.path + "/folder");
  const std::string neither = std::string("；两个文件都没有写入。");
  struct Case {
    std::string clientPath;
    std::string serverPath;
    bool serverGrows;
    std::string notice;
  };
  const std::string& client = f.values.clientFilePath;
  const std::string& server = f.values.serverFilePath;
  const Case cases[] = {
      {temp.path + "/missing.lub", server, true,
       temp.path + "/missing.lub" + std::string(": 无法打开：文件或文件夹不存在")},
      {"", server, true, std::string("文件路径为空，请填写目标文件路径")},
      {temp.path + "/folder", server, false,
       temp.path + "/folder" + std::string(": 无法打开：这是一个文件夹，不是文件") + neither},
      {client, temp.path + "/folder", false,
       temp.path + "/folder" + std::string(": 无法打开：这是一个文件夹，不是文件") + neither},
      {client, temp.path + "/missing.yml", false,
       temp.path + "/missing.yml" + std::string(": 无法打开：文件或文件夹不存在") + neither},
  };
  std::string serverText = Fixture::kServerBefore;
  for (const Case& c : cases) {
    FormValues values = f.values;
    values.clientFilePath = c.clientPath;
    values.serverFilePath = c.serverPath;
    NoticeRecorder notices;
    AppendPair(values, notices);
    if (c.serverGrows) serverText += BuildServerEntry(values);
    EXPECT_EQ(ReadFile(server), serverText) << c.clientPath << " " << c.serverPath;
    EXPECT_EQ(ReadFile(client), Fixture::kClientBefore) << c.clientPath << " " << c.serverPath;
    EXPECT_EQ(notices.notices(), std::vector<std::string>{c.notice});
  }
  EXPECT_FALSE(fs::exists(temp.path + "/missing.lub"));
  EXPECT_FALSE(fs::exists(temp.path + "/missing.yml"));
  EXPECT_TRUE(fs::is_empty(temp.path + "/folder"));
}

#ifndef _WIN32  // a file-size limit in a forked child: POSIX's alone
// A write that stops part-way (the file-size limit lets a few bytes through, then
// refuses) must not leave half a pair: the file is cut back to its old length, and when
// the server entry fails the client record already written is taken back too. Runs in
// a child process, which alone gets the limit.
TEST(AppendLockedPair, AShortWriteOfEitherFileLeavesBothAsTheyWere) {
  constexpr size_t kLimit = 8192;
  for (const bool serverAtLimit : {false, true}) {
    TempFolder temp;
    Fixture f(temp);
    const std::string& full = serverAtLimit ? f.values.serverFilePath : f.values.clientFilePath;
    WriteFile(full, std::string(kLimit, 'c'));
    const std::string clientBefore = ReadFile(f.values.clientFilePath);
    const std::string serverBefore = ReadFile(f.values.serverFilePath);
    ASSERT_LT(BuildClientEntry(f.values).size() + 16, kLimit);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a refused write then fails with EFBIG
      const rlimit limit{kLimit + 16, kLimit + 16};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      NoticeRecorder notices;
      AppendPair(f.values, notices);
      const std::vector<std::string> said = notices.notices();
      const bool named = said.size() == 1 && said[0].starts_with(full + ": ") &&
                         said[0].find(ErrorText(EFBIG)) != std::string::npos;
      ::_exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << serverAtLimit;
    EXPECT_TRUE(ReadFile(f.values.clientFilePath) == clientBefore) << serverAtLimit;
    EXPECT_TRUE(ReadFile(f.values.serverFilePath) == serverBefore) << serverAtLimit;
  }
}
#endif

FormValues WithId(FormValues values, int id) {
  values.itemId = CodePageText(NumberToText(id));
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
  EXPECT_EQ(ReadFile(f.values.clientFilePath),
            client + BuildClientEntry(WithId(f.values, 1)).bytes());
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
  // A missing server file refuses the pair, so the missing client file is not reached.
  EXPECT_EQ(notices.notices(),
            std::vector<std::string>{values.serverFilePath +
                                     std::string(": 无法打开：文件或文件夹不存在；"
                                                 "两个文件都没有写入。")});
}

TEST(EntryWriter, DrainWithNothingSubmittedReturns) {
  NoticeRecorder notices;
  EntryWriter writer(notices);
  writer.Drain();
}

}  // namespace
}  // namespace itemsmith
