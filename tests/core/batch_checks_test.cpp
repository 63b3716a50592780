// The batch with the standard checks: what the target files already hold, their
// tails and the built texts refuse a batch; the server's rules and a file without
// "Header:" are told with the result.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "cli/command_line.h"
#include "config/configuration.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/target_files.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

constexpr const char* kThreeLines = "A_Hat--11--a\r\nB_Hat--12--b\r\nC_Hat--13--c\r\n";

// A laid-out form with the step on, naming two target files with the given content.
struct BatchFolder : TargetFiles {
  BatchFolder(std::string_view clientText, std::string_view serverText)
      : TargetFiles(clientText, serverText) {
    form.autoIncrement = true;
    form.idStep = "1";
  }
  Result<BatchSummary> Run(std::string_view lines) {
    return WriteBatch(PlanBatch(form, lines, StandardBatchChecks(shared)));
  }

  FormValues form = Form();
  TargetChecks shared;
};

struct RefusalCase {
  const char* name;
  std::string client;
  std::string server;
  const char* pattern;                // empty: the form's own
  const char* view;                   // the form's View, used when the pattern has no group for it
  std::vector<std::string> expected;  // UTF-8 parts of the message
  bool namesServerFile;
};

std::vector<RefusalCase> RefusalCases() {
  return {
      {"identifier in the server file",
       kClientStart,
       "Body:\r\n  - Id: 2000003\r\n    AegisName: Other\r\n",
       "",
       "",
       {"第 2 行：道具ID 2000003 已存在于 ", " 第 2 行"},
       true},
      {"identifier in the client file",
       "tbl = {\r\n[2000002] = {\r\n},\r\n",
       kServerStart,
       "",
       "",
       {"第 1 行：道具ID 2000002 已存在于 ", " 第 2 行"},
       false},
      // The server compares internal names without regard to case.
      {"internal name taken",
       kClientStart,
       "Body:\r\n  - Id: 5\r\n    AegisName: QV2000004\r\n",
       "",
       "",
       {"第 3 行：内部名 qv2000004 已存在于 ", " 第 3 行"},
       true},
      {"server file ends in another key",
       kClientStart,
       "Body:\r\n  - Id: 5\r\nExtra:\r\n  Imports:\r\n",
       "",
       "",
       {"Extra:", "第 3 行"},
       true},
      {"client file after end",
       "function main()\r\n  return 1\r\nend\r\n",
       kServerStart,
       "",
       "",
       {"end", "第 3 行"},
       false},
      // The pattern takes only the model, so every round carries the form's View.
      {"View with a blank",
       kClientStart,
       kServerStart,
       "^(.*?)--",
       "16 56",
       {"第 1 行：", "无法正确载入"},
       false},
  };
}

// Each refusal names what is wrong and where, and leaves both files byte-identical.
TEST(BatchChecks, RefusalsLeaveBothFilesAsTheyWere) {
  for (const RefusalCase& test : RefusalCases()) {
    SCOPED_TRACE(test.name);
    BatchFolder folder(test.client, test.server);
    if (*test.pattern != '\0') folder.form.samplePattern = CodePageText(test.pattern);
    if (*test.view != '\0') folder.form.view = CodePageText(test.view);
    const Result<BatchSummary> written = folder.Run(kThreeLines);
    ASSERT_FALSE(written.ok());
    const std::string message = written.status.message();
    for (const std::string& part : test.expected) {
      EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    }
    if (test.namesServerFile) {
      EXPECT_NE(message.find(folder.server), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(folder.client), test.client);
    EXPECT_EQ(ReadFile(folder.server), test.server);
  }
}

// Entries another program appended between two batches are found by the shared index.
TEST(BatchChecks, SharedIndexSeesWhatWasAppendedSince) {
  BatchFolder folder(kClientStart, kServerStart);
  const Result<BatchSummary> first = folder.Run("A--11--a\r\n");
  ASSERT_TRUE(first.ok());
  folder.form.itemId = first.value.lastItemId;  // as the page shows it after
  const std::string client = ReadFile(folder.client);
  const std::string server = ReadFile(folder.server) + "  - Id: 2000004\r\n";
  WriteFile(folder.server, server);
  const Result<BatchSummary> again = folder.Run("B--12--b\r\nC--13--c\r\n");  // 2000003, 4
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.status.message().find("第 2 行：道具ID 2000004 已存在于"), std::string::npos)
      << again.status.message();
  EXPECT_EQ(ReadFile(folder.client), client);
  EXPECT_EQ(ReadFile(folder.server), server);
}

// A round the server will correct is written as the form says and the summary tells
// which lines and why; a file without "Header:" is told once per path, and a preview
// does not use that once up.
TEST(BatchChecks, WarningsAndTheHeaderNoticeGoWithTheResult) {
  BatchFolder folder("", "");
  const std::string longName(51, 'n');
  const std::string lines = "A--11--" + longName + "\r\nB--12--b\r\n\r\nC--13--" + longName +
                            "\r\nD--14--" + longName + "\r\n";

  const BatchPlan preview = PlanBatch(folder.form, lines, PreviewBatchChecks(folder.shared));
  ASSERT_TRUE(preview.status.ok()) << preview.status.message();
  EXPECT_EQ(preview.rows[0].state, BatchRowState::kWarning);
  EXPECT_EQ(preview.rows[1].state, BatchRowState::kOk);
  EXPECT_NE(BatchNotices(preview).find("Header:"), std::string::npos);

  const Result<BatchSummary> written = folder.Run(lines);
  ASSERT_TRUE(written.ok()) << written.status.message();
  EXPECT_EQ(written.value.written, 4u);
  const std::string summary = SummaryText(written.value);
  EXPECT_NE(summary.find("Header:\r\n  Type: ITEM_DB"), std::string::npos) << summary;
  EXPECT_NE(summary.find(
                "注意：第 1、4-5 行的物品，服务器载入时会自行改动——名称（Name）只保留前 49 字节"),
            std::string::npos)
      << summary;
  EXPECT_NE(ReadFile(folder.server).find(longName), std::string::npos);

  folder.form.itemId = written.value.lastItemId;
  const Result<BatchSummary> second = folder.Run("E--15--e\r\n");
  ASSERT_TRUE(second.ok()) << second.status.message();
  EXPECT_TRUE(second.value.notices.empty()) << second.value.notices;
}

// The command line refuses with exit status 1 and the reason on stderr, and shows the
// warnings of a batch it wrote.
TEST(BatchChecks, CommandLineRefusesAndWarns) {
  TargetFiles files;
  const std::string linesPath = files.temp.path + "/lines.txt";
  ASSERT_TRUE(SaveConfiguration(files.Form(), ConfigurationPath(files.temp.path)).ok());
  const auto call = [&](std::string& err) {
    const std::string config = ConfigurationPath(files.temp.path);
    const char* argv[] = {"itemsmith", "batch",           "--config",        config.c_str(),
                          "--lines",   linesPath.c_str(), "--auto-increment"};
    std::ostringstream out, errors;
    const int status = RunCommandLine(7, argv, out, errors);
    err = errors.str();
    return status;
  };

  const std::string taken = "Body:\r\n  - Id: 2000003\r\n";
  WriteFile(files.client, "");
  WriteFile(files.server, taken);
  WriteFile(linesPath, kThreeLines);
  std::string err;
  EXPECT_EQ(call(err), kExitRefused);
  EXPECT_NE(err.find("道具ID 2000003 已存在于 " + files.server + " 第 2 行"), std::string::npos)
      << err;
  EXPECT_NE(err.find("未写入任何内容"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(files.client), "");
  EXPECT_EQ(ReadFile(files.server), taken);

  WriteFile(files.server, kServerStart);
  WriteFile(linesPath, "A--11--" + std::string(60, 'n') + "\r\n");
  EXPECT_EQ(call(err), kExitDone) << err;
  EXPECT_NE(err.find("已写入 1 条"), std::string::npos) << err;
  EXPECT_NE(err.find("注意：第 1 行的物品"), std::string::npos) << err;
}

}  // namespace
}  // namespace itemsmith
