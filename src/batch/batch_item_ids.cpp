#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_plan_steps.h"
#include "entries/item_format.h"

namespace itemsmith {
namespace {

bool ReadsAsItself(std::int64_t number) {
  return number >= std::numeric_limits<std::int32_t>::min() &&
         number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

const Utf8Text& BadItemIdNote() {
  static const Utf8Text kNote = Utf8Text("道具ID不能写入：不是 " + ItemIdRangeUtf8() +
                                         " 之间的数字，大到服务器载入时内存不够，或步进时回绕");
  return kNote;
}

void CheckRowItemIds(BatchPlan& plan, ItemIdOrigin shownOrigin, std::vector<Utf8Text>& refusals,
                     NoteTable& notes) {
  const BatchItemIds& ids = plan.ids;
  const auto check = [&](size_t row) {
    if (!ids.stepping) return CheckItemId(ids.shown, {shownOrigin, {}, {}});
    const CodePageText before = row == 0 ? ids.shown : ids.Text(row - 1);
    return CheckItemId(ids.Text(row), {ItemIdOrigin::kStepped, before, plan.form.idStep});
  };
  // Row k > 0 is row k - 1 stepped once more. Once row 1 passed from a row 0 that reads
  // back as itself, the step reads as itself too; then a row whose previous row reads
  // back as itself carries the true sum, and only its range is in question. Every
  // other row gets the whole check (texts and all), so a batch of 200,000 rows makes
  // texts only where something may be wrong.
  bool stepReadsAsItself = false;
  std::vector<int> lines;
  Status first;  // the first refused row's reason
  for (size_t row = 0; row < plan.rows.size(); ++row) {
    bool valid = false;
    bool known = false;  // `valid` is settled without the texts
    if (!ids.stepping && row > 0) {
      known = true;
      valid = lines.empty();  // every row carries the box's text
    } else if (row >= 2 && stepReadsAsItself && ReadsAsItself(ids.Number(row - 1))) {
      known = true;
      const std::int64_t number = ids.Number(row);
      valid = number >= static_cast<std::int64_t>(kServerIdMin) &&
              number < static_cast<std::int64_t>(kServerIdAbortsFrom);
    }
    Status status;
    if (!known) {
      status = check(row);
      valid = status.ok();
    }
    if (row == 1) stepReadsAsItself = valid && ids.stepping && ReadsAsItself(ids.Number(0));
    if (valid) continue;
    if (lines.empty()) first = status.ok() ? check(row) : std::move(status);
    lines.push_back(static_cast<int>(plan.rows[row].lineNumber));
    Mark(plan.rows[row], BatchRowState::kInvalid, BadItemIdNote(), notes);
  }
  if (lines.empty()) {
    // The server's table by identifier is sized by the highest one: one notice for all.
    const size_t last = plan.rows.size() - 1;
    const CodePageText highest =
        ids.stepping ? CodePageText(std::to_string(std::max(ids.Number(0), ids.Number(last))))
                     : ids.shown;
    if (Utf8Text memory = ItemIdMemoryNotice(highest); !memory.empty()) {
      plan.notices.push_back(std::move(memory));
    }
    return;
  }
  refusals.push_back(Utf8Text("道具ID不能写入的行：第 ") + ListLineRanges(lines) +
                     Utf8Text(" 行。第 ") + std::to_string(lines.front()) + Utf8Text(" 行：") +
                     first.message());
}

}  // namespace itemsmith
