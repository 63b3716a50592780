#include "entries/insert_entries.h"

#include <string>
#include <utility>

#include "entries/item_id_rule.h"
#include "entries/not_written.h"
#include "model/item_id_sequence.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {

CodePageText NextItemId(std::string_view itemId, std::string_view idStep) {
  // One press is the first round of a run of presses, so a batch steps as presses do.
  return ItemIdsFrom(itemId, idStep, /*stepping=*/true, 1).Text(0);
}

InsertPress PrepareInsert(FormValues values, bool queueHasRoom) {
  InsertPress press;
  if (!queueHasRoom) {
    static const std::string kFull =
        Utf8Text("写入队列已满，本次未写入：请等待正在进行的写入完成后再按");
    press.refusal = kFull;
    return press;
  }
  const CodePageText before = values.itemId;
  ItemIdSource source;
  if (values.autoIncrement) {
    source = {ItemIdOrigin::kStepped, before, values.idStep};
    values.itemId = NextItemId(before, values.idStep);
    press.updates.texts.emplace_back(&FormValues::itemId, values.itemId);
  }
  // The server skips an entry whose identifier it cannot read, the client's table
  // breaks on "[] = {", and a wrapped step would write another item: such an insert
  // writes nothing at all.
  if (Status id = CheckItemId(values.itemId, source); !id.ok()) {
    press.refusal = id.message() + NotWrittenText(NotWritten::kBothFiles);
  }
  press.values = std::move(values);
  return press;
}

}  // namespace itemsmith
