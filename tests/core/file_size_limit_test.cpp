// The tool under a file size limit (RLIMIT_FSIZE) just above what the target files
// hold: a write past it must fail with EFBIG rather than end the process with SIGXFSZ,
// be cut back, and be reported naming the file. Each run is a child process, which
// alone gets the limit and sets nothing up against the signal itself.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "config/configuration.h"
#include "entries/entry_writer.h"
#include "fileutil/file_helpers.h"
#include "model/field_updates.h"
#include "platform/code_page.h"
#include "support/notice_recorder.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// Target files of a few KiB (more than the batch journal takes), a configuration
// naming them and two lines for a batch.
struct LimitedFolder : TargetFiles {
  LimitedFolder()
      : TargetFiles("-- " + std::string(4096, 'c') + "\r\ntbl = {\r\n",
                    "# " + std::string(4096, 's') + "\r\nBody:\r\n"),
        config(ConfigurationPath(temp.path)),
        lines(temp.path + "/lines.txt"),
        messages(temp.path + "/messages.txt") {
    form.autoIncrement = true;
    EXPECT_TRUE(SaveConfiguration(form, config).ok());
    WriteFile(lines, "A--11--a\r\nB--12--b\r\n");
  }

  // Runs `work` in a child under a limit just above both files' sizes; what it answers
  // becomes the child's exit status, what it leaves in `text` goes to `messages`.
  int RunLimited(const std::function<int(std::string& text)>& work) const {
    const auto limit =
        static_cast<rlim_t>(std::max(fs::file_size(client), fs::file_size(server)) + 64);
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit small{limit, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &small);
      std::string text;
      const int code = work(text);
      const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &none);  // the messages may be longer than the limit
      WriteFile(messages, text);
      ::_exit(code);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  FormValues form = Form();
  std::string config, lines, messages;
};

TEST(FileSizeLimit, ABatchFromTheCommandLineFailsAndIsCutBack) {
  LimitedFolder folder;
  const std::string clientBefore = folder.Client();
  const std::string serverBefore = folder.Server();
  const int status = folder.RunLimited([&](std::string& text) {
    const std::vector<std::string> args = {"itemsmith",       "batch",   "--config",
                                           folder.config,     "--lines", folder.lines,
                                           "--auto-increment"};
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    text = err.str();
    return code;
  });
  EXPECT_EQ(status, kExitRefused);
  const std::string message = ReadFile(folder.messages);
  EXPECT_NE(message.find(folder.client), std::string::npos) << message;
  EXPECT_NE(message.find(ErrorText(EFBIG)), std::string::npos) << message;
  EXPECT_EQ(folder.Client(), clientBefore);
  EXPECT_EQ(folder.Server(), serverBefore);
}

TEST(FileSizeLimit, APressFailsAndIsCutBack) {
  LimitedFolder folder;
  const std::string clientBefore = folder.Client();
  const std::string serverBefore = folder.Server();
  const int status = folder.RunLimited([&](std::string& text) {
    NoticeRecorder notices;
    {
      TargetChecks checks;
      EntryWriter writer(notices, nullptr, folder.temp.path);
      FormValues form = folder.form;
      ApplyFieldUpdates(PressInsert(form, writer, checks, notices), form);
      writer.Drain();
    }
    for (const std::string& notice : notices.notices()) text += notice + "\n";
    return 0;
  });
  EXPECT_EQ(status, 0);
  const std::string message = ReadFile(folder.messages);
  // The client record goes first and fails: the pair stops there, so the server file is
  // not tried, and the notice says that neither file was written.
  EXPECT_NE(message.find(folder.client), std::string::npos) << message;
  EXPECT_NE(message.find(ErrorText(EFBIG)), std::string::npos) << message;
  EXPECT_NE(message.find("两个文件都没有写入"), std::string::npos) << message;
  EXPECT_EQ(folder.Client(), clientBefore);
  EXPECT_EQ(folder.Server(), serverBefore);
}

}  // namespace
}  // namespace itemsmith
