#include "entries/insert_entries.h"

#include <string>
#include <utility>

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
        Utf8ToCodePage("写入队列已满，本次未写入：请等待正在进行的写入完成后再按");
    press.refusal = kFull;
    return press;
  }
  if (values.autoIncrement) {
    values.itemId = NextItemId(values.itemId, values.idStep);
    press.updates.texts.emplace_back(&FormValues::itemId, values.itemId);
  }
  // The server refuses an item without an identifier and the client's table breaks
  // on "[] = {", so such an insert writes nothing at all.
  if (TrimBlanks(values.itemId).empty()) {
    static const std::string kEmptyId = Utf8ToCodePage("道具ID为空，未写入任何内容");
    press.refusal = kEmptyId;
  }
  press.values = std::move(values);
  return press;
}

}  // namespace itemsmith
