/*
 * Builds the kInvalidEntry refusal for a server entry or client record that fails to load back,
 * naming which text, its line when positive, the detail, and that neither file is written.
 */
#include "validate/validation_message.h"

#include "entries/not_written.h"
#include "platform/code_page.h"

namespace itemsmith {

Status EntryRefusal(CheckedText text, int line, std::string_view detail) {
  std::string message = Utf8Text(text == CheckedText::kServerEntry ? "服务器条目（item_db.yml）"
                                                                   : "客户端记录（itemInfo）");
  message += Utf8Text("无法正确载入");
  if (line > 0) message += Utf8Text("（第 " + std::to_string(line) + " 行）");
  message += Utf8Text("：");
  message += detail;
  message += Utf8Text("。");
  message += NotWrittenText(NotWritten::kBothFilesEditForm);
  return Status::Fail(ToolError::kInvalidEntry, std::move(message));
}

}  // namespace itemsmith
