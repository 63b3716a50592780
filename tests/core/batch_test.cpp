// The batch against the rounds it stands for, its refusals, and taking back the last
// write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "entries/entry_writer.h"
#include "entries/insert_entries.h"
#include "entries/last_write.h"
#include "entries/tracked_append.h"
#include "extract/regex_object.h"
#include "extract/sample_extraction.h"
#include "model/control_names.h"
#include "model/form_values.h"
#include "model/memory_form.h"
#include "platform/code_page.h"
#include "support/target_files.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace c = controls;

// Two target files with content of their own, and a page naming them with the step on.
struct Targets : TargetFiles {
  explicit Targets(bool autoIncrement = true, const char* step = "1") {
    Prepare(page, autoIncrement, step);
  }
  void Prepare(MemoryForm& form, bool autoIncrement, const char* step = "1") const {
    NameOn(form);
    form.SetChecked(c::kAutoIncrement, autoIncrement);
    form.SetText(c::kIdStep, step);
  }
  // Both files hold what they held before the test.
  void ExpectAsTheyWere() const {
    EXPECT_EQ(Client(), kClientStart);
    EXPECT_EQ(Server(), kServerStart);
  }

  MemoryForm page;
};

// `count` lines like the sample line, in the code page, with blank lines between some.
std::string Lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "Model_" + std::to_string(k) + "--" + std::to_string(1000 + k) + "--" +
            Utf8ToCodePage("[时装]道具") + std::to_string(k) + "\r\n";
    if (k % 7 == 0) text += "\r\n  \n";
  }
  return text;
}

// What the page shows after the batch or the rounds.
struct PageEnd {
  std::string id, model, view, name;
  bool operator==(const PageEnd&) const = default;
};
PageEnd EndOf(MemoryForm& form) {
  return {form.GetText(c::kItemId), form.GetText(c::kModelName), form.GetText(c::kView),
          form.GetText(c::kItemName)};
}

struct RuleCase {
  int lines;
  bool autoIncrement;
  const char* pattern;
  const char* step = "1";
  const char* itemId = nullptr;  // the form's own when null
};

class BatchRule : public testing::TestWithParam<RuleCase> {};

// N rounds of extraction and insert through the in-memory form write exactly what one
// batch of those N lines writes, and leave the page the same.
TEST_P(BatchRule, WritesWhatTheRoundsWrite) {
  const RuleCase& rule = GetParam();
  const std::string lines = Lines(rule.lines);

  Targets rounds(rule.autoIncrement, rule.step);
  rounds.page.SetText(c::kSamplePattern, rule.pattern);
  if (rule.itemId != nullptr) rounds.page.SetText(c::kItemId, rule.itemId);
  {
    EntryWriter writer(rounds.page);
    for (const BatchLine& line : SplitBatchLines(lines)) {
      rounds.page.SetText(c::kSampleLine, line.text);
      ExtractFromSample(rounds.page);
      InsertEntries(rounds.page, writer);
      if (!writer.HasRoom()) writer.Drain();
    }
    writer.Drain();
  }
  ASSERT_TRUE(rounds.page.notices().empty());

  Targets batch(rule.autoIncrement, rule.step);
  batch.page.SetText(c::kSamplePattern, rule.pattern);
  if (rule.itemId != nullptr) batch.page.SetText(c::kItemId, rule.itemId);
  const FormValues form = ReadFormValues(batch.page);
  const BatchEnd end = PredictBatchEnd(form, lines);
  Result<BatchSummary> written = RunBatch(form, lines, {});
  ASSERT_TRUE(written.ok()) << CodePageToUtf8(written.status.message());
  ShowBatchEnd(form, end, batch.page);

  EXPECT_EQ(written.value.written, static_cast<size_t>(rule.lines));
  EXPECT_EQ(batch.Client(), rounds.Client());
  EXPECT_EQ(batch.Server(), rounds.Server());
  EXPECT_EQ(EndOf(batch.page), EndOf(rounds.page));
}

INSTANTIATE_TEST_SUITE_P(Rounds, BatchRule,
                         testing::Values(RuleCase{1, false, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{1, true, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{3, true, "^(.*?)--(.*?)--(.*?)$"},
                                         RuleCase{3, true, "^(.*?)--"},  // model only
                                         RuleCase{1000, true, "^(.*?)--(.*?)--(.*?)$"},
                                         // Identifiers through zero, and past 32 bits,
                                         // where a press's reading of the box wraps.
                                         RuleCase{30, true, "^(.*?)--(.*?)--(.*?)$", "-7", "100"},
                                         RuleCase{30, true, "^(.*?)--(.*?)--(.*?)$", "1000000000",
                                                  "2147483000"}));

TEST(BatchLines, SplitsAtEveryLineBreakAndSkipsBlankLines) {
  const std::string text = "a\r\nb\n\r\n  \rc" + Utf8ToCodePage("\r\n\xE3\x80\x80\r\nd");
  const std::vector<BatchLine> lines = SplitBatchLines(text);
  ASSERT_EQ(lines.size(), 4u);
  const std::pair<int, std::string_view> expected[] = {{1, "a"}, {2, "b"}, {5, "c"}, {7, "d"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].lineNumber, expected[i].first);
    EXPECT_EQ(lines[i].text, expected[i].second);
  }
  EXPECT_TRUE(SplitBatchLines("").empty());
  EXPECT_TRUE(SplitBatchLines("\r\n\r\n").empty());
}

// Every refusal of the check pass leaves both files as they were and says why.
TEST(BatchRefusal, NothingIsWrittenAndTheReasonNamesTheLines) {
  struct Case {
    const char* name;
    std::string lines;
    bool autoIncrement;
    const char* step;
    std::string expectedText;  // UTF-8, part of the message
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
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets(test.autoIncrement, test.step);
    targets.page.SetText(c::kItemId, "0");
    Result<BatchSummary> written = RunBatch(ReadFormValues(targets.page), test.lines, {});
    ASSERT_FALSE(written.ok());
    EXPECT_NE(CodePageToUtf8(written.status.message()).find(test.expectedText), std::string::npos)
        << CodePageToUtf8(written.status.message());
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
  badTail.targetFile = [](std::string_view, TargetFile file) -> Result<CodePageText> {
    if (file == TargetFile::kServer) {
      return Status::Fail(ToolError::kBadTargetFile, Utf8ToCodePage("末尾不完整"));
    }
    return CodePageText();
  };
  BatchChecks takenInFile;
  takenInFile.findTaken = [](std::string_view, std::string_view, const BatchItemIds& ids) {
    std::vector<TakenRow> taken;
    for (size_t i = 0; i < ids.count; ++i) {
      if (ids.Text(i) == "2000003") taken.push_back({i, Utf8ToCodePage("已在服务端文件中")});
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
    Result<BatchSummary> written = RunBatch(ReadFormValues(targets.page), lines, test.checks);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(CodePageToUtf8(written.status.message()).find(test.expectedText), std::string::npos)
        << CodePageToUtf8(written.status.message());
    EXPECT_EQ(targets.Client(), kClientStart);
    if (!test.serverIsFolder) {
      EXPECT_EQ(targets.Server(), kServerStart);
    }
  }
}

TEST(BatchRefusal, MissingClientFileRefusesTheWholeBatch) {
  Targets targets;
  targets.page.SetText(c::kClientFilePath, targets.temp.path + "/no/such.lub");
  Result<BatchSummary> written = RunBatch(ReadFormValues(targets.page), Lines(2), {});
  ASSERT_FALSE(written.ok());
  EXPECT_NE(CodePageToUtf8(written.status.message()).find("客户端文件"), std::string::npos);
  EXPECT_EQ(targets.Server(), kServerStart);
}

TEST(BatchPlan, RowsShowEachRoundAndWarningsDoNotRefuse) {
  Targets targets;
  BatchChecks checks;
  checks.warnings = [](const FormValues& round) {
    return round.view == "1002" ? std::vector<CodePageText>{"view"} : std::vector<CodePageText>{};
  };
  const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), Lines(3), checks);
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
  EXPECT_EQ(RowStateText(plan, plan.rows[0]), Utf8ToCodePage("正常"));

  // A field without a group keeps the form's value; an empty group empties it.
  MemoryForm two;
  targets.Prepare(two, true);
  two.SetText(c::kSamplePattern, "^(.*?)--(x?)");
  two.SetText(c::kItemName, Utf8ToCodePage("表单名称"));
  const BatchPlan partial = PlanBatch(ReadFormValues(two), "Hat--1--a\r\n", {});
  ASSERT_TRUE(partial.status.ok()) << CodePageToUtf8(partial.status.message());
  const RoundFields fields = RowFields(partial, 0);
  EXPECT_EQ(fields.modelName, "Hat");
  EXPECT_EQ(fields.view, "");
  EXPECT_EQ(fields.itemName, Utf8ToCodePage("表单名称"));
}

// A warning every round shares is held once, however many rounds have it.
TEST(BatchPlan, RowsShareTheTextOfTheirFindings) {
  Targets targets;
  BatchChecks checks;
  checks.warnings = [](const FormValues&) { return std::vector<CodePageText>{"same"}; };
  const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), Lines(500), checks);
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
    targets.page.SetText(c::kSamplePattern, test.pattern);
    const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), Lines(50), {});
    ASSERT_FALSE(plan.status.ok());
    const std::string message = plan.status.message();
    EXPECT_NE(message.find(test.expected), std::string::npos) << CodePageToUtf8(message);
    EXPECT_EQ(message.find(Utf8ToCodePage("不匹配")), std::string::npos) << CodePageToUtf8(message);
    EXPECT_TRUE(plan.rows.empty());
    Result<BatchSummary> written = RunBatch(ReadFormValues(targets.page), Lines(50), {});
    EXPECT_FALSE(written.ok());
    targets.ExpectAsTheyWere();
  }
}

// A cancelled check pass stops in the match stage and refuses as cancelled.
TEST(BatchPlan, CancelStopsTheMatchStage) {
  Targets targets;
  std::atomic<bool> cancel{true};
  PlanOptions options;
  options.cancel = &cancel;
  const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), Lines(2000), {}, options);
  EXPECT_EQ(plan.status.code(), make_error_code(ToolError::kCancelled));
  EXPECT_TRUE(plan.rows.empty());  // not one line matched after the request
}

// A failure while writing the server file, or a stop on request, takes the client
// records back too: the batch leaves both files as they were.
TEST(BatchWrite, FailureOrCancelPartWayLeavesBothFilesAsTheyWere) {
  const std::string lines = Lines(2000);  // several chunks per file
  {
    SCOPED_TRACE("cancel while writing the server file");
    Targets targets;
    const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), lines, {});
    ASSERT_TRUE(plan.status.ok());
    std::atomic<bool> cancel = false;
    Result<BatchSummary> written = WriteBatch(
        plan,
        [&](BatchStage stage, std::uint64_t, std::uint64_t) {
          if (stage == BatchStage::kWritingServer) cancel = true;
        },
        &cancel);
    EXPECT_EQ(written.status.code(), make_error_code(ToolError::kCancelled));
    targets.ExpectAsTheyWere();
  }
  {
    SCOPED_TRACE("file size limit reached in the client file");
    Targets targets;
    const BatchPlan plan = PlanBatch(ReadFormValues(targets.page), lines, {});
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 300 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Result<BatchSummary> written = WriteBatch(plan);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.status.code(), std::error_code(EFBIG, std::generic_category()));
    targets.ExpectAsTheyWere();
  }
}

TEST(UndoLastWrite, CutsBothFilesBackOnceAfterABatch) {
  Targets targets;
  WriteFile(targets.client, kClientStart);
  LastWriteLog log;
  ASSERT_TRUE(RunBatch(ReadFormValues(targets.page), Lines(5), {}, {}, nullptr, &log).ok());
  ASSERT_NE(targets.Client(), kClientStart);
  ASSERT_TRUE(log.HasWrite());
  EXPECT_TRUE(log.UndoLast().ok());
  targets.ExpectAsTheyWere();
  Status again = log.UndoLast();
  EXPECT_EQ(again.code(), make_error_code(ToolError::kNotFound));
}

TEST(UndoLastWrite, RefusesWhenAFileChangedSince) {
  struct Case {
    const char* name;
    void (*change)(const Targets&);
  };
  const Case cases[] = {
      {"another program appended to the server file",
       [](const Targets& t) { std::ofstream(t.server, std::ios::app) << "x"; }},
      {"the client file's tail rewritten, same size",
       [](const Targets& t) {
         std::string content = t.Client();
         content.back() = content.back() == 'z' ? 'y' : 'z';
         WriteFile(t.client, content);
       }},
      {"the server file replaced by another file",
       [](const Targets& t) {
         // A copy renamed over it, as editors save: same bytes, another file.
         WriteFile(t.server + ".new", t.Server());
         std::filesystem::rename(t.server + ".new", t.server);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets;
    LastWriteLog log;
    ASSERT_TRUE(RunBatch(ReadFormValues(targets.page), Lines(3), {}, {}, nullptr, &log).ok());
    test.change(targets);
    const std::string client = targets.Client();
    const std::string server = targets.Server();
    Status undo = log.UndoLast();
    EXPECT_EQ(undo.code(), make_error_code(ToolError::kChangedSince));
    EXPECT_NE(CodePageToUtf8(undo.message()).find("两个文件都未改动"), std::string::npos);
    EXPECT_EQ(targets.Client(), client);  // neither file touched
    EXPECT_EQ(targets.Server(), server);
  }
}

// A write that fits in memory is compared byte for byte: a tail that still hashes as
// the write did, but holds other bytes, is not taken back. A larger one keeps its hash.
TEST(UndoLastWrite, ComparesTheBytesWrittenNotOnlyTheirHash) {
  Targets targets;
  const auto appendOnce = [](const std::string& path, std::string bytes) {
    bool given = false;
    return AppendChunks(path, [&](std::string& chunk, Status&) {
      if (given) return false;
      given = true;
      chunk = std::move(bytes);
      return true;
    });
  };
  Result<AppendRecord> small = appendOnce(targets.client, "[2000002] = { ... },\r\n");
  ASSERT_TRUE(small.ok());
  EXPECT_TRUE(small.value.bytesKept);
  // Other bytes of the same length, with the record's hash made to agree with them (as
  // a collision of the 64-bit hash would).
  std::string content = targets.Client();
  content[content.size() - 5] = 'X';
  WriteFile(targets.client, content);
  AppendRecord colliding = small.value;
  colliding.hash = ContentHash(std::string_view(content).substr(colliding.start));
  EXPECT_EQ(CutBackAppend(colliding).code(), make_error_code(ToolError::kChangedSince));
  EXPECT_EQ(targets.Client(), content);

  const std::string large(kKeptAppendBytes + 1, 'e');
  Result<AppendRecord> big = appendOnce(targets.server, large);
  ASSERT_TRUE(big.ok());
  EXPECT_FALSE(big.value.bytesKept);
  EXPECT_TRUE(big.value.bytes.empty());  // only the hash is held
  ASSERT_TRUE(CutBackAppend(big.value).ok());
  EXPECT_EQ(targets.Server(), kServerStart);
}

TEST(UndoLastWrite, TakesBackASinglePressOnly) {
  Targets targets;
  LastWriteLog log;
  ASSERT_TRUE(RunBatch(ReadFormValues(targets.page), Lines(2), {}, {}, nullptr, &log).ok());
  const std::string clientAfterBatch = targets.Client();
  const std::string serverAfterBatch = targets.Server();
  {
    EntryWriter writer(targets.page, &log);
    InsertEntries(targets.page, writer);
    writer.Drain();
  }
  ASSERT_NE(targets.Client(), clientAfterBatch);
  EXPECT_TRUE(log.UndoLast().ok());
  EXPECT_EQ(targets.Client(), clientAfterBatch);  // the press only, not the batch
  EXPECT_EQ(targets.Server(), serverAfterBatch);
  EXPECT_FALSE(log.UndoLast().ok());
}

// A press while the queue is full is refused before the step, so the identifier box
// never runs ahead of the files.
TEST(EntryWriter, AFullQueueRefusesAPressBeforeTheStep) {
  Targets targets;
  EntryWriter writer(targets.page);
  std::atomic<bool> release = false;
  ASSERT_TRUE(writer.SubmitJob([&] {
    while (!release) std::this_thread::yield();
  }));
  while (writer.HasRoom()) {
    // The blocking job may still be queued; fill up behind it.
    if (!writer.SubmitJob([] {})) break;
  }
  InsertEntries(targets.page, writer);
  EXPECT_EQ(targets.page.GetText(c::kItemId), "2000001");
  ASSERT_EQ(targets.page.notices().size(), 1u);
  EXPECT_NE(CodePageToUtf8(targets.page.notices()[0]).find("写入队列已满"), std::string::npos);
  release = true;
  writer.Drain();
  EXPECT_EQ(targets.Server(), kServerStart);
}

// A press queued while a batch is being written lands after the batch.
TEST(EntryWriter, APressDuringABatchLandsAfterIt) {
  Targets targets;
  const std::string lines = Lines(50);
  const FormValues form = ReadFormValues(targets.page);
  const BatchEnd end = PredictBatchEnd(form, lines);
  EntryWriter writer(targets.page);
  std::atomic<bool> release = false;
  ASSERT_TRUE(writer.SubmitJob([&] {
    while (!release) std::this_thread::yield();
    ASSERT_TRUE(RunBatch(form, lines, {}).ok());
  }));
  ShowBatchEnd(form, end, targets.page);  // the page as after 50 presses
  InsertEntries(targets.page, writer);
  release = true;
  writer.Drain();
  const std::string server = targets.Server();
  const std::string lastBatchId = "Id: 2000051";
  const std::string pressId = "Id: 2000052";
  ASSERT_NE(server.find(lastBatchId), std::string::npos);
  EXPECT_GT(server.find(pressId), server.find(lastBatchId));
}

}  // namespace
}  // namespace itemsmith
