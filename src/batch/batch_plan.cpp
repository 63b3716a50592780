#include "batch/batch_plan.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "batch/batch_plan_steps.h"
#include "batch/loader_rows.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "fileutil/file_helpers.h"
#include "model/item_id_sequence.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "validate/file_reading.h"

namespace itemsmith {
namespace {

// Step 2.
void AssignItemIds(BatchPlan& plan, std::vector<Utf8Text>& refusals) {
  const FormValues& form = plan.form;
  const BatchItemIds& ids = plan.ids = ItemIdsFor(form, plan.rows.size());
  if (plan.rows.size() > 1 && (!ids.stepping || ids.step == 0)) {
    refusals.push_back(
        std::to_string(plan.rows.size()) +
        Utf8Text(form.autoIncrement
                     ? " 行会得到同一个道具ID：ID自增的步长为 0。请把步长改为非零的数"
                       "（命令行：--step）"
                     : " 行会得到同一个道具ID：“ID自增+”未勾选。请勾选它并填写步长"
                       "（命令行：--auto-increment 和 --step）"));
  }
}

// Step 3. The server's name of an item is made from its identifier, so an identifier
// text seen twice is a name seen twice too; two texts for one number (" 5" and "5")
// clash only in the identifier. A row names the first line with its text, else the
// first with its number.
void FindDuplicatesWithin(BatchPlan& plan, NoteTable& notes) {
  const auto mark = [&](size_t row, size_t first) {
    Mark(
        plan.rows[row], BatchRowState::kDuplicate,
        Utf8Text("道具ID与第 ") + std::to_string(plan.rows[first].lineNumber) + Utf8Text(" 行重复"),
        notes);
  };
  const size_t count = plan.rows.size();
  if (!plan.ids.stepping) {
    // Every row carries the identifier box's text.
    for (size_t row = 1; row < count; ++row) mark(row, 0);
    return;
  }
  // Stepped identifiers are numbers written out: equal texts are equal numbers, and the
  // number a text reads as is the number's low 32 bits.
  struct Entry {
    std::int64_t number;
    std::uint32_t row;
    std::int32_t read() const {
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
  };
  std::vector<Entry> entries(count);
  for (size_t row = 0; row < count; ++row) {
    entries[row] = {plan.ids.Number(row), static_cast<std::uint32_t>(row)};
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.read() != b.read()) return a.read() < b.read();
    if (a.number != b.number) return a.number < b.number;
    return a.row < b.row;
  });
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    std::uint32_t firstOfNumber = entries[begin].row;
    while (end < count && entries[end].read() == entries[begin].read()) {
      firstOfNumber = std::min(firstOfNumber, entries[end].row);
      ++end;
    }
    for (size_t at = begin; at < end; ++at) {
      if (at > begin && entries[at - 1].number == entries[at].number) {
        // The first of equal texts sorts first among them.
        size_t first = at - 1;
        while (first > begin && entries[first - 1].number == entries[at].number) --first;
        mark(entries[at].row, entries[first].row);
      } else if (entries[at].row != firstOfNumber) {
        mark(entries[at].row, firstOfNumber);
      }
    }
    begin = end;
  }
}

Status RegularFile(NativePathView path, std::string_view captionUtf8) {
  const Utf8Text caption = Utf8Text(captionUtf8);
  if (TrimBlanks(path).empty()) {
    return Status::Fail(ToolError::kNotFound,
                        caption + Utf8Text("路径为空。请在第一页填写路径"
                                           "（命令行：--client 和 --server）"));
  }
  // Through the locked descriptor when the batch holds the target (as every write
  // does), so the file judged here is the one written.
  ReadOnlyFile file;
  const Status opened = file.Open(path);
  if (opened.ok()) return Status::Ok();
  const int code = opened.code().category() == std::generic_category() ? opened.code().value() : 0;
  if (code == EISDIR || code == EINVAL) {
    return Status::Fail(ToolError::kBadTargetFile,
                        caption + Utf8Text(path) + Utf8Text(": 不是普通文件"));
  }
  if (code == 0) return opened;
  return Status::FromErrno(code, caption + Utf8Text(path) + ": " + ErrorText(code) +
                                     Utf8Text("。批量写入只追加到已有的文件"));
  return Status::Ok();
}

// Step 4.
void CheckTargetFiles(BatchPlan& plan, const BatchChecks& checks, std::vector<Utf8Text>& refusals) {
  const struct {
    const NativePath& path;
    TargetFile file;
    std::string_view caption;
  } targets[] = {{plan.form.clientFilePath, TargetFile::kClient, "客户端文件"},
                 {plan.form.serverFilePath, TargetFile::kServer, "服务端文件"}};
  for (const auto& target : targets) {
    Status status = RegularFile(target.path, target.caption);
    if (status.ok() && checks.targetFile) {
      Result<Utf8Text> tail = checks.targetFile(target.path, target.file);
      if (tail.ok() && !tail.value.empty()) plan.notices.push_back(std::move(tail.value));
      status = std::move(tail.status);
    }
    if (status.ok() && checks.place) {
      Result<Placement> place = checks.place(target.path, target.file);
      if (place.ok()) {
        (target.file == TargetFile::kClient ? plan.clientPlace : plan.serverPlace) = place.value;
      }
      status = std::move(place.status);
    }
    if (!status.ok()) refusals.push_back(status.message());
  }
}

// Step 5.
void FindDuplicatesInFiles(BatchPlan& plan, const BatchChecks& checks,
                           std::vector<Utf8Text>& refusals, NoteTable& notes) {
  if (!checks.findTaken) return;
  Result<std::vector<TakenRow>> taken =
      checks.findTaken(plan.form.clientFilePath, plan.form.serverFilePath, plan.ids);
  if (!taken.ok()) {
    refusals.push_back(taken.status.message());
    return;
  }
  for (TakenRow& hit : taken.value) {
    if (hit.row < plan.rows.size()) {
      Mark(plan.rows[hit.row], BatchRowState::kDuplicate, std::move(hit.note), notes);
    }
  }
}

// One notice for the server's items the batch replaces: the first few by line, then
// how many in all, so a batch of thousands gives a readable notice.
Utf8Text ReplacingNotice(const BatchPlan& plan, const std::vector<TakenRow>& replacing) {
  constexpr size_t kListed = 20;
  Utf8Text text = "这批会替换服务器数据库里的 " + std::to_string(replacing.size()) + " 个物品：";
  for (size_t i = 0; i < replacing.size() && i < kListed; ++i) {
    if (i > 0) text += "；";
    text += "第 " + std::to_string(plan.rows[replacing[i].row].lineNumber) + " 行替换 " +
            replacing[i].note;
  }
  if (replacing.size() > kListed) text += "；……";
  return text + "。";
}

// Step 5, against the item files the server loads beside the server file.
void FindServerItems(BatchPlan& plan, const BatchChecks& checks, NoteTable& notes) {
  if (!checks.findOfficial) return;
  OfficialRows official = checks.findOfficial(plan.form, plan.ids);
  if (!official.notice.empty()) plan.notices.push_back(std::move(official.notice));
  for (TakenRow& hit : official.taken) {
    if (hit.row < plan.rows.size()) {
      Mark(plan.rows[hit.row], BatchRowState::kDuplicate, std::move(hit.note), notes);
    }
  }
  std::erase_if(official.replacing,
                [&plan](const TakenRow& hit) { return hit.row >= plan.rows.size(); });
  if (!official.replacing.empty()) {
    plan.notices.push_back(ReplacingNotice(plan, official.replacing));
  }
}

// Steps 6 and 7, in one walk: each round's values are set once, and both texts are
// built into buffers reused from round to round.
void CheckRounds(BatchPlan& plan, const BatchChecks& checks, const PlanOptions& options,
                 NoteTable& notes) {
  const bool build = options.buildEntries;
  if (!build && !checks.warnings) return;
  LoaderRows loader(build && options.checkFiles && checks.clientLoader
                        ? checks.clientLoader(plan.form)
                        : nullptr);
  FormValues round = plan.form;
  const JobTexts jobs = BuildJobs(plan.form);  // the job boxes are the same in every round
  std::string client;
  std::string server;
  const std::uint64_t total = plan.rows.size();
  for (size_t index = 0; index < plan.rows.size(); ++index) {
    if (options.cancel.stop_requested()) return;
    BatchRow& row = plan.rows[index];
    ApplyRound(plan, index, round);
    if (build) {
      client.clear();
      server.clear();
      AppendClientEntry(round, jobs, client);
      AppendServerEntry(round, jobs, server);
      plan.clientBytes += client.size();
      plan.serverBytes += server.size();
      if (checks.validatePair) {
        if (Status valid = checks.validatePair(round, client, server); !valid.ok()) {
          Mark(row, BatchRowState::kInvalid, valid.message(), notes);
        }
      }
      loader.Add(plan, index, round, client, notes);
    }
    if (checks.warnings) {
      static const Utf8Text kBetween = Utf8Text("；");
      Utf8Text text;
      for (const Utf8Text& warning : checks.warnings(round)) {
        if (!text.empty()) text += kBetween;
        text += warning;
      }
      if (!text.empty()) Mark(row, BatchRowState::kWarning, std::move(text), notes);
    }
    // About a hundred reports per pass are enough for a bar and cost nothing.
    const std::uint64_t done = index + 1;
    if (options.progress && (done % 1024 == 0 || done == total)) {
      options.progress(BatchStage::kChecking, done, total);
    }
  }
  loader.Finish(plan, notes);
  plan.entryBytesCounted = build;
}

void CollectRowRefusals(const BatchPlan& plan, std::vector<Utf8Text>& refusals) {
  // Rows refused for their identifier are listed together by CheckRowItemIds.
  const Utf8Text badItemId = BadItemIdNote();
  std::vector<int> noMatch;
  std::vector<Utf8Text> others;
  for (const BatchRow& row : plan.rows) {
    if (row.state == BatchRowState::kNoMatch) {
      noMatch.push_back(static_cast<int>(row.lineNumber));
    } else if (row.state == BatchRowState::kInvalid && plan.notes[row.note] == badItemId) {
      continue;
    } else if (row.state == BatchRowState::kDuplicate || row.state == BatchRowState::kInvalid) {
      others.push_back(Utf8Text("第 ") + std::to_string(row.lineNumber) + Utf8Text(" 行：") +
                       plan.notes[row.note]);
    }
  }
  if (!noMatch.empty()) {
    refusals.insert(refusals.begin(), Utf8Text("与正则表达式不匹配的行：第 ") +
                                          ListLineNumbers(noMatch) +
                                          Utf8Text(" 行。请修改这些行或第一页的正则表达式"
                                                   "（命令行：--pattern）"));
  }
  refusals.insert(refusals.end(), others.begin(), others.end());
}

ToolError RefusalKind(const BatchPlan& plan) {
  for (const BatchRow& row : plan.rows) {
    if (row.state == BatchRowState::kDuplicate) return ToolError::kDuplicate;
  }
  return ToolError::kInvalidInput;
}

// The refusal of the whole batch: every reason, one a line.
Status BatchRefusal(const BatchPlan& plan, const std::vector<Utf8Text>& refusals) {
  Utf8Text message;
  for (const Utf8Text& refusal : refusals) {
    if (!message.empty()) message += '\n';
    message += refusal;
  }
  // A one-time notice is counted as shown when it is found: it goes with the refusal.
  for (const Utf8Text& notice : plan.notices) message += '\n' + notice;
  return Status::Fail(RefusalKind(plan), std::move(message));
}

// The non-blank lines, counted in full so the refusal of a text too large can say how
// many there are.
size_t CountBatchLines(std::string_view text) {
  size_t lineCount = 0;
  ForEachBatchLine(text, [&lineCount](const BatchLine&) {
    ++lineCount;
    return true;
  });
  return lineCount;
}

}  // namespace

BatchPlan PlanBatch(const FormValues& form, std::string_view lines, const BatchChecks& checks,
                    const PlanOptions& options) {
  return PlanBatch(form, std::make_shared<const std::string>(lines), checks, options);
}

BatchPlan PlanBatch(const FormValues& form, std::shared_ptr<const std::string> lines,
                    const BatchChecks& checks, const PlanOptions& options) {
  BatchPlan plan;
  plan.form = form;
  plan.lines = lines ? std::move(lines) : std::make_shared<const std::string>();
  NoteTable notes(plan.notes);
  std::vector<Utf8Text> refusals;
  const size_t lineCount = CountBatchLines(*plan.lines);
  // Rows point into the text with 32-bit offsets; a text box never holds 4 GB.
  if (lineCount > kMaxBatchLines || plan.lines->size() >= TextPiece::kStored) {
    plan.status = Status::Fail(ToolError::kTooLarge,
                               Utf8Text("一批最多 ") + std::to_string(kMaxBatchLines) +
                                   Utf8Text(" 行，这里有 ") + std::to_string(lineCount) +
                                   Utf8Text(" 行。请分成几批写入"));
    return plan;
  }
  const auto cancelled = [&options] { return options.cancel.stop_requested(); };
  const auto refuseCancelled = [&plan] {
    plan.status = Status::Fail(ToolError::kCancelled, Utf8Text("检查已取消"));
  };
  if (Utf8Text refusal = MatchLines(plan, lineCount, options, notes); !refusal.empty()) {
    plan.rows = {};
    plan.notes = {};
    plan.storedTexts = {};
    plan.status = Status::Fail(ToolError::kInvalidInput, std::move(refusal));
    return plan;
  }
  if (cancelled()) {
    refuseCancelled();
    return plan;
  }
  if (plan.rows.empty()) {
    plan.status = Status::Fail(ToolError::kNotFound, Utf8Text(kNoLinesToMakeUtf8));
    return plan;
  }
  AssignItemIds(plan, refusals);
  CheckRowItemIds(plan, options.shownIdOrigin, refusals, notes);
  FindDuplicatesWithin(plan, notes);
  if (options.checkFiles) {
    CheckTargetFiles(plan, checks, refusals);
    FindDuplicatesInFiles(plan, checks, refusals, notes);
    FindServerItems(plan, checks, notes);
    // The records are built as the client file's loader reads them.
    if (checks.clientKeys) plan.form.settings.clientKeys = checks.clientKeys(plan.form);
  }
  CheckRounds(plan, checks, options, notes);
  if (cancelled()) {
    refuseCancelled();
    return plan;
  }
  CollectRowRefusals(plan, refusals);
  if (!refusals.empty()) plan.status = BatchRefusal(plan, refusals);
  return plan;
}

}  // namespace itemsmith
