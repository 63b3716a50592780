#include "batch/batch_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_map>
#include <utility>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "extract/sample_extraction.h"
#include "fileutil/file_helpers.h"
#include "model/item_id_sequence.h"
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

// The distinct texts of the rows' findings: rows of one form mostly share theirs.
class NoteTable {
 public:
  explicit NoteTable(std::vector<CodePageText>& notes) : notes_(notes) {}
  std::uint32_t Add(CodePageText text) {
    const auto [at, fresh] = index_.try_emplace(text, static_cast<std::uint32_t>(notes_.size()));
    if (fresh) notes_.push_back(std::move(text));
    return at->second;
  }

 private:
  std::vector<CodePageText>& notes_;
  std::unordered_map<CodePageText, std::uint32_t> index_;
};

// A later, more serious finding replaces a lighter one; the first of equal weight stays.
void Mark(BatchRow& row, BatchRowState state, CodePageText note, NoteTable& notes) {
  if (state > row.state || (state == row.state && row.note == kNoNote)) {
    row.state = state;
    row.note = notes.Add(std::move(note));
  }
}

// Where a group's text lies in its line: a regex that works losslessly gives back bytes
// of the line, so they are found there; anything else is kept as it is.
TextPiece PieceOf(BatchPlan& plan, std::string_view line, size_t lineOffset, CodePageText&& group) {
  if (const size_t at = line.find(group); at != std::string_view::npos) {
    return {static_cast<std::uint32_t>(lineOffset + at), static_cast<std::uint32_t>(group.size())};
  }
  plan.storedTexts.push_back(std::move(group));
  return {static_cast<std::uint32_t>(plan.storedTexts.size() - 1), TextPiece::kStored};
}

// Step 1. Answers a refusal of the whole batch when the regular expression refuses the
// pattern: every line would then read as "no match", which says nothing of the cause.
CodePageText MatchLines(BatchPlan& plan, size_t lineCount, const PlanOptions& options,
                        NoteTable& notes) {
  const std::string_view text = *plan.lines;
  const std::string_view pattern = plan.form.samplePattern;
  bool sawMatch = false;
  CodePageText refusal;
  plan.rows.reserve(lineCount);
  ForEachBatchLine(text, [&](const BatchLine& line) {
    if (options.cancel.stop_requested()) return false;
    BatchRow row;
    row.lineNumber = static_cast<std::uint32_t>(line.lineNumber);
    SampleMatch match = MatchSample(pattern, line.text);
    if (match.failure != RegexFailure::kNone) {
      refusal = RegexFailureText(match.failure);
      // Over the limits on one line: name it. The pattern itself refused: every line would.
      if (match.failure == RegexFailure::kMatchLimit) {
        refusal = Said("第 ") + std::to_string(line.lineNumber) + Said(" 行：") + refusal;
      }
      refusal += Said("。请修改第一页的正则表达式或这一行");
      return false;
    }
    if (!match.matched) {
      static const CodePageText kNoMatch = Said("与正则表达式不匹配");
      Mark(row, BatchRowState::kNoMatch, kNoMatch, notes);
    } else {
      ExtractedFields& fields = match.fields;
      if (!sawMatch) plan.groupCount = fields.groupCount;
      sawMatch = true;
      const size_t offset = static_cast<size_t>(line.text.data() - text.data());
      if (fields.groupCount > 0) {
        row.modelName = PieceOf(plan, line.text, offset, std::move(fields.modelName));
      }
      if (fields.groupCount > 1)
        row.view = PieceOf(plan, line.text, offset, std::move(fields.view));
      if (fields.groupCount > 2) {
        row.itemName = PieceOf(plan, line.text, offset, std::move(fields.itemName));
      }
    }
    plan.rows.push_back(row);
    return true;
  });
  return refusal;
}

// Step 2.
void AssignItemIds(BatchPlan& plan, std::vector<CodePageText>& refusals) {
  const FormValues& form = plan.form;
  const BatchItemIds& ids = plan.ids = ItemIdsFor(form, plan.rows.size());
  if (plan.rows.size() > 1 && (!ids.stepping || ids.step == 0)) {
    refusals.push_back(std::to_string(plan.rows.size()) +
                       Said(form.autoIncrement
                                ? " 行会得到同一个道具ID：ID自增的步长为 0。请把步长改为非零的数"
                                : " 行会得到同一个道具ID：“ID自增+”未勾选。请勾选它并填写步长"));
  }
  if (!plan.rows.empty() && TrimBlanks(ids.Text(0)).empty()) {
    refusals.push_back(Said("道具ID为空。请在第一页填写道具ID"));
  }
}

// Step 3. The server's name of an item is made from its identifier, so an identifier
// text seen twice is a name seen twice too; two texts for one number (" 5" and "5")
// clash only in the identifier. A row names the first line with its text, else the
// first with its number.
void FindDuplicatesWithin(BatchPlan& plan, NoteTable& notes) {
  const auto mark = [&](size_t row, size_t first) {
    Mark(plan.rows[row], BatchRowState::kDuplicate,
         Said("道具ID与第 ") + std::to_string(plan.rows[first].lineNumber) + Said(" 行重复"),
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
                           std::vector<CodePageText>& refusals, NoteTable& notes) {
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

// Steps 6 and 7, in one walk: each round's values are set once, and both texts are
// built into buffers reused from round to round.
void CheckRounds(BatchPlan& plan, const BatchChecks& checks, const PlanOptions& options,
                 NoteTable& notes) {
  const bool build = options.buildEntries;
  if (!build && !checks.warnings) return;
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
    }
    if (checks.warnings) {
      static const CodePageText kBetween = Said("；");
      CodePageText text;
      for (const CodePageText& warning : checks.warnings(round)) {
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
  plan.entryBytesCounted = build;
}

void CollectRowRefusals(const BatchPlan& plan, std::vector<CodePageText>& refusals) {
  std::vector<int> noMatch;
  std::vector<CodePageText> others;
  for (const BatchRow& row : plan.rows) {
    if (row.state == BatchRowState::kNoMatch) {
      noMatch.push_back(static_cast<int>(row.lineNumber));
    } else if (row.state == BatchRowState::kDuplicate || row.state == BatchRowState::kInvalid) {
      others.push_back(Said("第 ") + std::to_string(row.lineNumber) + Said(" 行：") +
                       plan.notes[row.note]);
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

std::string_view PieceText(const BatchPlan& plan, const TextPiece& piece,
                           const CodePageText& formValue) {
  if (piece.length == TextPiece::kFormValue) return formValue;
  if (piece.length == TextPiece::kStored) return plan.storedTexts[piece.offset];
  return std::string_view(*plan.lines).substr(piece.offset, piece.length);
}

}  // namespace

RoundFields RowFields(const BatchPlan& plan, size_t row) {
  const BatchRow& at = plan.rows[row];
  return {plan.ids.Text(row), PieceText(plan, at.modelName, plan.form.modelName),
          PieceText(plan, at.view, plan.form.view),
          PieceText(plan, at.itemName, plan.form.itemName)};
}

void ApplyRound(const BatchPlan& plan, size_t row, FormValues& values) {
  RoundFields fields = RowFields(plan, row);
  values.itemId = std::move(fields.itemId);
  // Assigned, not copied anew, so a walk over every round reuses the strings' room.
  values.modelName.assign(fields.modelName);
  values.view.assign(fields.view);
  values.itemName.assign(fields.itemName);
}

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
  std::vector<CodePageText> refusals;
  // Counted in full, so the refusal can say how many there are.
  size_t lineCount = 0;
  ForEachBatchLine(*plan.lines, [&lineCount](const BatchLine&) {
    ++lineCount;
    return true;
  });
  // Rows point into the text with 32-bit offsets; a text box never holds 4 GB.
  if (lineCount > kMaxBatchLines || plan.lines->size() >= TextPiece::kStored) {
    plan.status =
        Status::Fail(ToolError::kTooLarge, Said("一批最多 ") + std::to_string(kMaxBatchLines) +
                                               Said(" 行，这里有 ") + std::to_string(lineCount) +
                                               Said(" 行。请分成几批写入"));
    return plan;
  }
  const auto cancelled = [&options] { return options.cancel.stop_requested(); };
  const auto refuseCancelled = [&plan] {
    plan.status = Status::Fail(ToolError::kCancelled, Said("检查已取消"));
  };
  if (CodePageText refusal = MatchLines(plan, lineCount, options, notes); !refusal.empty()) {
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
    plan.status =
        Status::Fail(ToolError::kNotFound, Said("没有要生成的行：每个非空行生成一个道具"));
    return plan;
  }
  AssignItemIds(plan, refusals);
  FindDuplicatesWithin(plan, notes);
  if (options.checkFiles) {
    CheckTargetFiles(plan, checks, refusals);
    FindDuplicatesInFiles(plan, checks, refusals, notes);
  }
  CheckRounds(plan, checks, options, notes);
  if (cancelled()) {
    refuseCancelled();
    return plan;
  }
  CollectRowRefusals(plan, refusals);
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
  std::string_view last;
  ForEachBatchLine(lines, [&](const BatchLine& line) {
    ++end.rounds;
    last = line.text;
    return true;
  });
  end.itemId = form.itemId;
  if (end.rounds == 0) return end;
  const auto rounds = static_cast<size_t>(end.rounds);
  end.itemId = ItemIdsFor(form, rounds).Text(rounds - 1);
  SampleMatch match = MatchSample(form.samplePattern, last);
  end.matched = match.matched;
  end.fields = std::move(match.fields);
  return end;
}

FieldUpdates BatchEndUpdates(const FormValues& form, const BatchEnd& end) {
  FieldUpdates updates;
  if (end.rounds == 0) return updates;
  if (form.autoIncrement) updates.texts.emplace_back(&FormValues::itemId, end.itemId);
  AddExtracted(end.fields, updates);
  return updates;
}

FieldUpdates FormBeforeBatch(const FormValues& form, const BatchEnd& end) {
  BatchEnd before;
  before.rounds = end.rounds;
  before.itemId = form.itemId;
  before.fields = {end.fields.groupCount, form.modelName, form.view, form.itemName};
  return BatchEndUpdates(form, before);
}

const CodePageText& RowStateText(const BatchPlan& plan, const BatchRow& row) {
  static const CodePageText kOk = Said("正常");
  if (row.state == BatchRowState::kOk || row.note >= plan.notes.size()) return kOk;
  return plan.notes[row.note];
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
  std::unordered_map<std::uint32_t, size_t> groupOf;
  for (const BatchRow& row : plan.rows) {
    if (row.state != BatchRowState::kWarning || row.note >= plan.notes.size()) continue;
    const auto [at, fresh] = groupOf.emplace(row.note, groups.size());
    if (fresh) groups.push_back({&plan.notes[row.note], {}});
    groups[at->second].second.push_back(static_cast<int>(row.lineNumber));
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
