#include "batch/batch_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <unordered_map>
#include <utility>

#include "entries/client_entry.h"
#include "entries/insert_entries.h"
#include "entries/server_entry.h"
#include "fileutil/file_helpers.h"
#include "model/control_names.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

CodePageText Said(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// "3、7、12": every number, so the user can find each line.
CodePageText ListLineNumbers(const std::vector<int>& numbers) {
  static const CodePageText kSeparator = Said("、");
  CodePageText text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += std::to_string(numbers[i]);
  }
  return text;
}

// "1-3、7": the numbers in rising order, a run of consecutive ones as its first and last.
CodePageText ListLineRanges(const std::vector<int>& numbers) {
  static const CodePageText kSeparator = Said("、");
  CodePageText text;
  for (size_t i = 0; i < numbers.size();) {
    size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (i > 0) text += kSeparator;
    text += std::to_string(numbers[i]);
    if (last > i) text += '-' + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

// A later, more serious finding replaces a lighter one; the first of equal weight stays.
void Mark(BatchRow& row, BatchRowState state, CodePageText note) {
  if (state > row.state || (state == row.state && row.note.empty())) {
    row.state = state;
    row.note = std::move(note);
  }
}

// Step 1.
void MatchLines(BatchPlan& plan, const std::vector<BatchLine>& lines) {
  const FormValues& form = plan.form;
  bool sawMatch = false;
  plan.rows.reserve(lines.size());
  for (const BatchLine& line : lines) {
    BatchRow row;
    row.lineNumber = line.lineNumber;
    row.modelName = form.modelName;
    row.view = form.view;
    row.itemName = form.itemName;
    LineMatch match = MatchBatchLine(form.samplePattern, line.text);
    if (!match.matched) {
      static const CodePageText kNoMatch = Said("与正则表达式不匹配");
      Mark(row, BatchRowState::kNoMatch, kNoMatch);
    } else {
      if (!sawMatch) plan.groupCount = match.groupCount;
      sawMatch = true;
      if (match.groupCount > 0) row.modelName = std::move(match.modelName);
      if (match.groupCount > 1) row.view = std::move(match.view);
      if (match.groupCount > 2) row.itemName = std::move(match.itemName);
    }
    plan.rows.push_back(std::move(row));
  }
}

// Step 2.
void AssignItemIds(BatchPlan& plan, std::vector<CodePageText>& refusals) {
  const FormValues& form = plan.form;
  const bool stepping = form.autoIncrement && TextToInt(form.idStep) != 0;
  if (plan.rows.size() > 1 && !stepping) {
    refusals.push_back(std::to_string(plan.rows.size()) +
                       Said(form.autoIncrement
                                ? " 行会得到同一个道具ID：ID自增的步长为 0。请把步长改为非零的数"
                                : " 行会得到同一个道具ID：“ID自增+”未勾选。请勾选它并填写步长"));
  }
  CodePageText id = form.itemId;
  for (BatchRow& row : plan.rows) {
    if (form.autoIncrement) id = NextItemId(id, form.idStep);
    row.itemId = id;
  }
  if (!plan.rows.empty() && TrimBlanks(plan.rows.front().itemId).empty()) {
    refusals.push_back(Said("道具ID为空。请在第一页填写道具ID"));
  }
}

// Step 3. The server's name of an item is made from its identifier, so an identifier
// text seen twice is a name seen twice too; two texts for one number (" 5" and "5")
// clash only in the identifier.
void FindDuplicatesWithin(BatchPlan& plan) {
  std::unordered_map<int, int> byNumber;  // identifier's value -> first line number
  std::unordered_map<std::string_view, int> byText;
  for (BatchRow& row : plan.rows) {
    const auto [text, newText] = byText.emplace(row.itemId, row.lineNumber);
    const auto [number, newNumber] = byNumber.emplace(TextToInt(row.itemId), row.lineNumber);
    if (!newText || !newNumber) {
      const int first = !newText ? text->second : number->second;
      Mark(row, BatchRowState::kDuplicate,
           Said("道具ID与第 ") + std::to_string(first) + Said(" 行重复"));
    }
  }
}

Status RegularFile(std::string_view path, std::string_view captionUtf8) {
  const CodePageText caption = Said(captionUtf8);
  if (TrimBlanks(path).empty()) {
    return Status::Fail(ToolError::kNotFound, caption + Said("路径为空。请在第一页填写路径"));
  }
  struct stat info;
  const std::string utf8 = CodePageToUtf8(path);
  if (::stat(utf8.c_str(), &info) != 0) {
    const int code = errno;
    return Status::FromErrno(code, caption + CodePageText(path) + ": " + ErrorText(code) +
                                       Said("。批量写入只追加到已有的文件"));
  }
  if (!S_ISREG(info.st_mode)) {
    return Status::Fail(ToolError::kBadTargetFile,
                        caption + CodePageText(path) + Said(": 不是普通文件"));
  }
  return Status::Ok();
}

// Step 4.
void CheckTargetFiles(BatchPlan& plan, const BatchChecks& checks,
                      std::vector<CodePageText>& refusals) {
  const struct {
    const CodePageText& path;
    TargetFile file;
    std::string_view caption;
  } targets[] = {{plan.form.clientFilePath, TargetFile::kClient, "客户端文件"},
                 {plan.form.serverFilePath, TargetFile::kServer, "服务端文件"}};
  for (const auto& target : targets) {
    Status status = RegularFile(target.path, target.caption);
    if (status.ok() && checks.targetFile) {
      Result<CodePageText> tail = checks.targetFile(target.path, target.file);
      if (tail.ok() && !tail.value.empty()) plan.notices.push_back(std::move(tail.value));
      status = std::move(tail.status);
    }
    if (!status.ok()) refusals.push_back(status.message());
  }
}

// Step 5.
void FindDuplicatesInFiles(BatchPlan& plan, const BatchChecks& checks,
                           std::vector<CodePageText>& refusals) {
  if (!checks.findTaken) return;
  Result<std::vector<TakenRow>> taken =
      checks.findTaken(plan.form.clientFilePath, plan.form.serverFilePath, plan.rows);
  if (!taken.ok()) {
    refusals.push_back(taken.status.message());
    return;
  }
  for (TakenRow& hit : taken.value) {
    if (hit.row < plan.rows.size()) {
      Mark(plan.rows[hit.row], BatchRowState::kDuplicate, std::move(hit.note));
    }
  }
}

// Steps 6 and 7, in one walk: each round's values are set once.
void CheckRounds(BatchPlan& plan, const BatchChecks& checks, const PlanOptions& options) {
  const bool build = options.buildEntries;
  if (!build && !checks.warnings) return;
  FormValues round = plan.form;
  const std::uint64_t total = plan.rows.size();
  std::uint64_t done = 0;
  for (BatchRow& row : plan.rows) {
    if (options.cancel != nullptr && options.cancel->load()) return;
    ApplyRound(row, round);
    if (build) {
      const std::string client = BuildClientEntry(round);
      const std::string server = BuildServerEntry(round);
      plan.clientBytes += client.size();
      plan.serverBytes += server.size();
      if (checks.validatePair) {
        if (Status valid = checks.validatePair(round, client, server); !valid.ok()) {
          Mark(row, BatchRowState::kInvalid, valid.message());
        }
      }
    }
    if (checks.warnings) {
      static const CodePageText kBetween = Said("；");
      CodePageText text;
      for (const CodePageText& warning : checks.warnings(round)) {
        if (!text.empty()) text += kBetween;
        text += warning;
      }
      if (!text.empty()) Mark(row, BatchRowState::kWarning, std::move(text));
    }
    // About a hundred reports per pass are enough for a bar and cost nothing.
    if (options.progress && (++done % 1024 == 0 || done == total)) {
      options.progress(BatchStage::kChecking, done, total);
    }
  }
  plan.entryBytesCounted = build;
}

void CollectRowRefusals(const BatchPlan& plan, std::vector<CodePageText>& refusals) {
  std::vector<int> noMatch;
  std::vector<CodePageText> others;
  for (const BatchRow& row : plan.rows) {
    if (row.state == BatchRowState::kNoMatch) {
      noMatch.push_back(row.lineNumber);
    } else if (row.state == BatchRowState::kDuplicate || row.state == BatchRowState::kInvalid) {
      others.push_back(Said("第 ") + std::to_string(row.lineNumber) + Said(" 行：") + row.note);
    }
  }
  if (!noMatch.empty()) {
    refusals.insert(refusals.begin(), Said("与正则表达式不匹配的行：第 ") +
                                          ListLineNumbers(noMatch) +
                                          Said(" 行。请修改这些行或第一页的正则表达式"));
  }
  refusals.insert(refusals.end(), others.begin(), others.end());
}

ToolError RefusalKind(const BatchPlan& plan) {
  for (const BatchRow& row : plan.rows) {
    if (row.state == BatchRowState::kDuplicate) return ToolError::kDuplicate;
  }
  return ToolError::kInvalidInput;
}

}  // namespace

void ApplyRound(const BatchRow& row, FormValues& values) {
  values.itemId = row.itemId;
  values.modelName = row.modelName;
  values.view = row.view;
  values.itemName = row.itemName;
}

BatchPlan PlanBatch(const FormValues& form, std::string_view lines, const BatchChecks& checks,
                    const PlanOptions& options) {
  BatchPlan plan;
  plan.form = form;
  std::vector<CodePageText> refusals;
  const std::vector<BatchLine> split = SplitBatchLines(lines);
  if (split.size() > kMaxBatchLines) {
    plan.status =
        Status::Fail(ToolError::kTooLarge, Said("一批最多 ") + std::to_string(kMaxBatchLines) +
                                               Said(" 行，这里有 ") + std::to_string(split.size()) +
                                               Said(" 行。请分成几批写入"));
    return plan;
  }
  MatchLines(plan, split);
  if (plan.rows.empty()) {
    plan.status =
        Status::Fail(ToolError::kNotFound, Said("没有要生成的行：每个非空行生成一个道具"));
    return plan;
  }
  AssignItemIds(plan, refusals);
  FindDuplicatesWithin(plan);
  if (options.checkFiles) {
    CheckTargetFiles(plan, checks, refusals);
    FindDuplicatesInFiles(plan, checks, refusals);
  }
  CheckRounds(plan, checks, options);
  CollectRowRefusals(plan, refusals);
  if (options.cancel != nullptr && options.cancel->load()) {
    refusals.push_back(Said("检查已取消"));
  }
  if (!refusals.empty()) {
    CodePageText message;
    for (const CodePageText& refusal : refusals) {
      if (!message.empty()) message += '\n';
      message += refusal;
    }
    // A one-time notice is counted as shown when it is found: it goes with the refusal.
    for (const CodePageText& notice : plan.notices) message += '\n' + notice;
    plan.status = Status::Fail(RefusalKind(plan), std::move(message));
  }
  return plan;
}

BatchEnd PredictBatchEnd(const FormValues& form, std::string_view lines) {
  BatchEnd end;
  const std::vector<BatchLine> split = SplitBatchLines(lines);
  end.rounds = static_cast<int>(split.size());
  end.itemId = form.itemId;
  end.modelName = form.modelName;
  end.view = form.view;
  end.itemName = form.itemName;
  if (split.empty()) return end;
  if (form.autoIncrement) {
    for (int i = 0; i < end.rounds; ++i) end.itemId = NextItemId(end.itemId, form.idStep);
  }
  LineMatch match = MatchBatchLine(form.samplePattern, split.back().text);
  end.matched = match.matched;
  end.groupCount = match.groupCount;
  if (match.groupCount > 0) end.modelName = std::move(match.modelName);
  if (match.groupCount > 1) end.view = std::move(match.view);
  if (match.groupCount > 2) end.itemName = std::move(match.itemName);
  return end;
}

void ShowBatchEnd(const FormValues& form, const BatchEnd& end, ControlAccess& page) {
  if (end.rounds == 0) return;
  if (form.autoIncrement) page.SetText(controls::kItemId, end.itemId);
  if (end.groupCount > 0) page.SetText(controls::kModelName, end.modelName);
  if (end.groupCount > 1) page.SetText(controls::kView, end.view);
  if (end.groupCount > 2) page.SetText(controls::kItemName, end.itemName);
}

CodePageText RowStateText(const BatchRow& row) {
  static const CodePageText kOk = Said("正常");
  if (row.state == BatchRowState::kOk) return kOk;
  return row.note;
}

CodePageText BatchNotices(const BatchPlan& plan) {
  CodePageText text;
  for (const CodePageText& notice : plan.notices) {
    if (!text.empty()) text += '\n';
    text += notice;
  }
  // Rounds from one form mostly share their warnings: one line per distinct text, in
  // the order first met, with its lines as ranges so a large batch stays readable.
  std::vector<std::pair<const CodePageText*, std::vector<int>>> groups;
  std::unordered_map<std::string_view, size_t> groupOf;
  for (const BatchRow& row : plan.rows) {
    if (row.state != BatchRowState::kWarning) continue;
    const auto [at, fresh] = groupOf.emplace(row.note, groups.size());
    if (fresh) groups.push_back({&row.note, {}});
    groups[at->second].second.push_back(row.lineNumber);
  }
  static const CodePageText kBefore = Said("注意：第 ");
  static const CodePageText kAfter = Said(" 行的物品，服务器载入时会自行改动——");
  static const CodePageText kEnd = Said("。");
  for (const auto& [note, lines] : groups) {
    if (!text.empty()) text += '\n';
    text += kBefore + ListLineRanges(lines) + kAfter + *note + kEnd;
  }
  return text;
}

}  // namespace itemsmith
