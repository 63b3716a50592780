// The batch against the rounds it stands for, its check pass and its refusals.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "entries/entry_writer.h"
#include "entries/insert_entries.h"
#include "extract/regex_object.h"
#include "extract/sample_extraction.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/batch_targets.h"
#include "support/notice_recorder.h"

namespace itemsmith {
namespace {

// What the page shows after the batch or the rounds.
struct PageEnd {
  std::string id, model, view, name;
  bool operator==(const PageEnd&) const = default;
};
PageEnd EndOf(const FormValues& form) {
  return {form.itemId, form.modelName, form.view, form.itemName};
}

// One round per line of the extraction button, then the insert button's step and
// writer queue, each shown on the page as the window shows it; the page after the last
// round, and the lines whose press was refused. The presses go without the target
// checks, as the batches they are compared with do: identifiers below 0 or past 32 bits
// are the point of some rules.
FormValues PressRounds(FormValues page, const std::string& lines, std::vector<int>& refused) {
  NoticeRecorder notices;
  {
    EntryWriter writer(notices);
    ForEachBatchLine(lines, [&](const BatchLine& line) {
      page.sampleLine = CodePageText(line.text);
      ApplyFieldUpdates(ExtractFromSample(page).updates, page);
      if (!writer.HasRoom()) writer.Drain();
      const InsertPress press = PrepareInsert(page, writer.HasRoom());
      ApplyFieldUpdates(press.updates, page);
      if (!press.refusal.empty()) {
        refused.push_back(line.lineNumber);
        return true;
      }
      writer.Submit(BuildEntries(press.values), [](const BuiltEntries&) { return true; });
      return true;
    });
  }
  for (const std::string& notice : notices.notices()) ADD_FAILURE() << notice;
  return page;
}

struct RuleCase {
  int lines;
  bool autoIncrement;
  const char* pattern;
  const char* step = "1";
  const char* itemId = nullptr;  // the form's own when null
  // The lines whose identifier leaves 1..1073741823 or wraps: the presses refuse them,
  // and the batch refuses itself naming them.
  const char* refusedLines = "";
  const char* listedLines = "";  // the same as the batch's refusal lists them
};

class BatchRule : public testing::TestWithParam<RuleCase> {};

// N rounds of extraction and insert write exactly what one batch of those N lines
// writes, and leave the page the same; where some rounds are refused, the batch names
// the same lines and writes nothing.
TEST_P(BatchRule, WritesWhatTheRoundsWrite) {
  const RuleCase& rule = GetParam();
  const std::string lines = Lines(rule.lines);
  const auto prepare = [&rule](Targets& targets) {
    targets.page.samplePattern = CodePageText(rule.pattern);
    if (rule.itemId != nullptr) targets.page.itemId = CodePageText(rule.itemId);
  };

  Targets rounds(rule.autoIncrement, rule.step);
  prepare(rounds);
  std::vector<int> refused;
  const FormValues roundsEnd = PressRounds(rounds.page, lines, refused);
  std::string refusedText;
  for (const int line : refused) {
    refusedText += (refusedText.empty() ? "" : ",") + std::to_string(line);
  }
  EXPECT_EQ(refusedText, rule.refusedLines);

  Targets batch(rule.autoIncrement, rule.step);
  prepare(batch);
  const FormValues form = batch.page;
  const BatchEnd end = PredictBatchEnd(form, lines);
  Result<BatchSummary> written = WriteBatch(PlanBatch(form, lines, {}));
  if (!refused.empty()) {
    ASSERT_FALSE(written.ok());
    const std::string message = written.status.message();
    EXPECT_NE(message.find("道具ID不能写入的行：第 " + std::string(rule.listedLines) + " 行"),
              std::string::npos)
        << message;
    batch.ExpectAsTheyWere();
    return;
  }
  ASSERT_TRUE(written.ok()) << written.status.message();
  ApplyFieldUpdates(BatchEndUpdates(form, end), batch.page);

  EXPECT_EQ(written.value.written, static_cast<size_t>(rule.lines));
  EXPECT_EQ(batch.Client(), rounds.Client());
  EXPECT_EQ(batch.Server(), rounds.Server());
  EXPECT_EQ(EndOf(batch.page), EndOf(roundsEnd));

  // A batch that writes nothing puts the page back as it was.
  ApplyFieldUpdates(FormBeforeBatch(form, end), batch.page);
  EXPECT_EQ(EndOf(batch.page), EndOf(form));
}

INSTANTIATE_TEST_SUITE_P(Rounds, BatchRule,
                         testing::Values(RuleCase{1, false, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{1, true, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{3, true, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{3, true, "^(.*?)--"},  // model only
                                         RuleCase{1000, true, "^(.*?)--(.*?)--(.*?)$"},
                                         // Identifiers through zero, and past 32 bits,
                                         // where a press's reading of the box wraps.
                                         RuleCase{30, true, "^(.*?)--(.*?)--(.*?)$", "-7", "100",
                                                  "19,20,21,22,23,24,25,28,29,30,31,32,33,34,"
                                                  "37,38",
                                                  "19-25、28-34、37-38"},
                                         // Past 32 bits and past what the server's memory
                                         // takes (1073741824 and up).
                                         RuleCase{30, true, "^(.*?)--(.*?)--(.*?)$", "1000000000",
                                                  "2147483000",
                                                  "1,2,4,5,6,10,11,12,14,15,16,19,21,22,23,25,28,"
                                                  "29,31,32,33,37,38",
                                                  "1-2、4-6、10-12、14-16、19、21-23、25、28-29、"
                                                  "31-33、37-38"}));

// The lines ForEachBatchLine hands over, up to and including the `limit`th.
std::vector<BatchLine> LinesOf(std::string_view text, size_t limit = SIZE_MAX) {
  std::vector<BatchLine> lines;
  ForEachBatchLine(text, [&](const BatchLine& line) {
    lines.push_back(line);
    return lines.size() < limit;
  });
  return lines;
}

TEST(BatchLines, SplitsAtEveryLineBreakAndSkipsBlankLines) {
  const std::string text = "a\r\nb\n\r\n  \rc" + Utf8ToCodePage("\r\n\xE3\x80\x80\r\nd").bytes();
  const std::vector<BatchLine> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 4u);
  const std::pair<int, std::string_view> expected[] = {{1, "a"}, {2, "b"}, {5, "c"}, {7, "d"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].lineNumber, expected[i].first);
    EXPECT_EQ(lines[i].text, expected[i].second);
  }
  EXPECT_TRUE(LinesOf("").empty());
  EXPECT_TRUE(LinesOf("\r\n\r\n").empty());
  // An answer of false stops the walk at that line.
  ASSERT_EQ(LinesOf(text, 2).size(), 2u);
  EXPECT_EQ(LinesOf(text, 2).back().text, "b");
}

// Every refusal of the check pass leaves both files as they were and says why.
TEST(BatchRefusal, NothingIsWrittenAndTheReasonNamesTheLines) {
  struct Case {
    const char* name;
    std::string lines;
    bool autoIncrement;
    const char* step;
    std::string expectedText;  // UTF-8, part of the message
    const char* itemId = "0";
  };
  const std::string good = Lines(3);
  std::string tooMany;
  for (size_t i = 0; i <= kMaxBatchLines; ++i) tooMany += "x\n";
  const Case cases[] = {
      {"no match", "A--1--x\r\nbroken\r\nB--2--y\r\n\r\nalso broken\r\n", true, "1", "第 2、5 行"},
      {"auto-increment off", good, false, "1", "“ID自增+”未勾选"},
      {"step 0", good, true, "0", "步长为 0"},
      // A step of 2^31 wraps the identifier back to the first line's on the third.
      {"duplicate within", good, true, "2147483648", "第 3 行：道具ID与第 1 行重复"},
      {"no lines", "\r\n  \r\n", true, "1", "没有要生成的行"},
      {"too many lines", tooMany, true, "1", "请分成几批"},
      // Identifiers the server would not load: every such line listed, the first named.
      {"identifier 0 as typed", "A--1--x\r\n", false, "1",
       "道具ID不能写入的行：第 1 行。第 1 行：道具ID“0”（填在道具ID框中）不是 1 到 4294967295"},
      // The step 4294967295 reads as -1: each step wraps back into the range.
      {"stepped past 4294967295", good, true, "4294967295",
       "道具ID不能写入的行：第 1-3 行。第 1 行：道具ID“6”（由 7 加步长 4294967295 "
       "得到；两数之和超出 32 位范围",
       "7"},
      // The server's table by identifier would take more memory than it gets.
      {"stepped past the server's memory", good, true, "1",
       "道具ID不能写入的行：第 2-3 行。第 2 行：道具ID“1073741824”（由 1073741823 加步长 1 "
       "得到）太大：",
       "1073741822"},
      {"stepped to 0 and below", good, true, "-1",
       "道具ID不能写入的行：第 1-3 行。第 1 行：道具ID“0”（由 1 加步长 -1 得到）", "1"},
      {"typed past 32 bits", "A--1--x\r\n", false, "1", "道具ID“99999999999999999999”（填在",
       "99999999999999999999"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets(test.autoIncrement, test.step);
    targets.page.itemId = CodePageText(test.itemId);
    // The quick preview, which builds no entries, refuses it as well.
    PlanOptions preview;
    preview.buildEntries = false;
    preview.checkFiles = false;
    EXPECT_FALSE(PlanBatch(targets.page, test.lines, {}, preview).status.ok());
    Result<BatchSummary> written = WriteBatch(PlanBatch(targets.page, test.lines, {}));
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.status.message().find(test.expectedText), std::string::npos)
        << written.status.message();
    targets.ExpectAsTheyWere();
  }
}

TEST(BatchRefusal, TargetFilesAndTheirChecks) {
  const std::string lines = Lines(3);
  struct Case {
    const char* name;
    BatchChecks checks;
    bool serverIsFolder;
    std::string expectedText;
  };
  BatchChecks badTail;
  badTail.targetFile = [](std::string_view, TargetFile file) -> Result<Utf8Text> {
    if (file == TargetFile::kServer) {
      return Status::Fail(ToolError::kBadTargetFile, std::string("末尾不完整"));
    }
    return Utf8Text();
  };
  BatchChecks takenInFile;
  takenInFile.findTaken = [](std::string_view, std::string_view, const BatchItemIds& ids) {
    std::vector<TakenRow> taken;
    for (size_t i = 0; i < ids.count; ++i) {
      if (ids.Text(i) == "2000003") taken.push_back({i, std::string("已在服务端文件中")});
    }
    return Result<std::vector<TakenRow>>(std::move(taken));
  };
  BatchChecks invalid;
  invalid.validatePair = [](const FormValues& round, std::string_view, std::string_view) {
    return round.itemId == "2000002" ? Status::Fail(ToolError::kInvalidEntry, "bad yaml")
                                     : Status::Ok();
  };
  const Case cases[] = {
      {"bad server tail", badTail, false, "末尾不完整"},
      {"duplicate in file", takenInFile, false, "第 2 行：已在服务端文件中"},
      {"invalid pair", invalid, false, "第 1 行：bad yaml"},
      {"folder in place of the server file", {}, true, "不是普通文件"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets;
    if (test.serverIsFolder) {
      std::filesystem::remove(targets.server);
      std::filesystem::create_directory(targets.server);
    }
    Result<BatchSummary> written = WriteBatch(PlanBatch(targets.page, lines, test.checks));
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.status.message().find(test.expectedText), std::string::npos)
        << written.status.message();
    EXPECT_EQ(targets.Client(), kClientStart);
    if (!test.serverIsFolder) {
      EXPECT_EQ(targets.Server(), kServerStart);
    }
  }
}

TEST(BatchRefusal, MissingClientFileRefusesTheWholeBatch) {
  Targets targets;
  targets.page.clientFilePath = targets.temp.path + "/no/such.lub";
  Result<BatchSummary> written = WriteBatch(PlanBatch(targets.page, Lines(2), {}));
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.status.message().find("客户端文件"), std::string::npos);
  EXPECT_EQ(targets.Server(), kServerStart);
}

TEST(BatchPlan, RowsShowEachRoundAndWarningsDoNotRefuse) {
  Targets targets;
  BatchChecks checks;
  checks.warnings = [](const FormValues& round) {
    return round.view == "1002" ? std::vector<Utf8Text>{"view"} : std::vector<Utf8Text>{};
  };
  const BatchPlan plan = PlanBatch(targets.page, Lines(3), checks);
  ASSERT_TRUE(plan.status.ok());
  ASSERT_EQ(plan.rows.size(), 3u);
  EXPECT_EQ(RowFields(plan, 0).itemId, "2000002");
  const RoundFields last = RowFields(plan, 2);
  EXPECT_EQ(last.itemId, "2000004");
  EXPECT_EQ(last.modelName, "Model_3");
  EXPECT_EQ(last.view, "1003");
  EXPECT_EQ(last.itemName, Utf8ToCodePage("[时装]道具3"));
  EXPECT_EQ(plan.rows[1].state, BatchRowState::kWarning);
  EXPECT_EQ(RowStateText(plan, plan.rows[1]), "view");
  EXPECT_EQ(RowStateText(plan, plan.rows[0]), std::string("正常"));

  // A field without a group keeps the form's value; an empty group empties it.
  FormValues two = targets.page;
  two.samplePattern = "^(.*?)--(x?)";
  two.itemName = Utf8ToCodePage("表单名称");
  const BatchPlan partial = PlanBatch(two, "Hat--1--a\r\n", {});
  ASSERT_TRUE(partial.status.ok()) << partial.status.message();
  const RoundFields fields = RowFields(partial, 0);
  EXPECT_EQ(fields.modelName, "Hat");
  EXPECT_EQ(fields.view, "");
  EXPECT_EQ(fields.itemName, Utf8ToCodePage("表单名称"));
}

// A warning every round shares is held once, however many rounds have it.
TEST(BatchPlan, RowsShareTheTextOfTheirFindings) {
  Targets targets;
  BatchChecks checks;
  checks.warnings = [](const FormValues&) { return std::vector<Utf8Text>{"same"}; };
  const BatchPlan plan = PlanBatch(targets.page, Lines(500), checks);
  ASSERT_TRUE(plan.status.ok());
  EXPECT_EQ(plan.notes.size(), 1u);
  EXPECT_EQ(RowStateText(plan, plan.rows[499]), "same");
}

// A pattern the regular expression refuses is one reason for the whole batch, not a
// "no match" on every line.
TEST(BatchRefusal, APatternTheRegexRefusesIsNamedOnce) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string expected;  // code page: RegexFailureText of the failure
  };
  const Case cases[] = {
      {"invalid", "^(.*?--", RegexFailureText(RegexFailure::kInvalidPattern)},
      {"too large to compile", "((?:a|b){1,3000}){1,3000}",
       RegexFailureText(RegexFailure::kPatternTooLarge)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets;
    targets.page.samplePattern = CodePageText(test.pattern);
    const BatchPlan plan = PlanBatch(targets.page, Lines(50), {});
    ASSERT_FALSE(plan.status.ok());
    const std::string message = plan.status.message();
    EXPECT_NE(message.find(test.expected), std::string::npos) << message;
    EXPECT_EQ(message.find(std::string("不匹配")), std::string::npos) << message;
    EXPECT_TRUE(plan.rows.empty());
    Result<BatchSummary> written = WriteBatch(PlanBatch(targets.page, Lines(50), {}));
    EXPECT_FALSE(written.ok());
    targets.ExpectAsTheyWere();
  }
}

// A cancelled check pass stops in the match stage and refuses as cancelled.
TEST(BatchPlan, CancelStopsTheMatchStage) {
  Targets targets;
  std::stop_source cancel;
  cancel.request_stop();
  PlanOptions options;
  options.cancel = cancel.get_token();
  const BatchPlan plan = PlanBatch(targets.page, Lines(2000), {}, options);
  EXPECT_EQ(plan.status.code(), make_error_code(ToolError::kCancelled));
  EXPECT_TRUE(plan.rows.empty());  // not one line matched after the request
}

// The server sizes its table by identifier by the highest one: a batch that reaches
// ten million is told once how much memory that costs, for its highest identifier.
TEST(BatchPlan, OneMemoryNoticeForTheHighestIdentifier) {
  for (const char* step : {"1", "-1"}) {
    SCOPED_TRACE(step);
    Targets targets(true, step);
    targets.page.itemId = CodePageText(step[0] == '-' ? "100000000" : "99999996");
    const BatchPlan plan = PlanBatch(targets.page, Lines(3), {});
    ASSERT_TRUE(plan.status.ok()) << plan.status.message();
    const std::string notices = BatchNotices(plan);
    EXPECT_NE(notices.find("道具ID 99999999 在载入时"), std::string::npos) << notices;
    EXPECT_EQ(notices.find("峰值"), notices.rfind("峰值")) << notices;
  }
  Targets small;
  small.page.itemId = "9999990";
  EXPECT_EQ(BatchNotices(PlanBatch(small.page, Lines(3), {})).find("峰值"), std::string::npos);
}

}  // namespace
}  // namespace itemsmith
