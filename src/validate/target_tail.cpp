/*
 * Checks the end of a server or client target by opening it read-only and running the matching
 * shape finder, and builds the refusal and missing-header notice texts. Per path, and under a
 * mutex, it remembers whether that notice was already given.
 */
#include "validate/target_tail.h"

#include "entries/not_written.h"
#include "platform/code_page.h"
#include "validate/client_table_shape.h"
#include "validate/file_reading.h"
#include "validate/server_file_shape.h"

namespace itemsmith {

bool HeaderNoticeMemory::FirstTime(NativePathView path) {
  std::lock_guard lock(mutex_);
  // emplace's second member is true only when the path was not yet in the set, so later asks for
  // the same path return false.
  return shown_.emplace(path).second;
}

Utf8Text NoHeaderNotice(NativePathView path) {
  std::string notice = Utf8Text("提示：服务器文件 ");
  notice += Utf8Text(path);
  notice += Utf8Text(
      " 没有 Header: 和 Body:，服务器不会载入其中的物品。"
      "请在条目上方加入这几行：\r\n"
      "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:");
  return notice;
}

Result<Utf8Text> CheckServerFileTail(NativePathView path, HeaderNoticeMemory& notices) {
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) return s;
  const Result<ServerFileShape> shape = FindServerFileShape(file, path);
  if (!shape.ok()) return shape.status;
  // A file that has a header, or whose notice was already given, passes with an empty text.
  if (shape.value.kind != ServerFileKind::kNoHeader || !notices.FirstTime(path)) {
    return Utf8Text();
  }
  return NoHeaderNotice(path);
}

Status CheckClientFileTail(NativePathView path) {
  ReadOnlyFile file;
  if (Status s = file.Open(path); !s) return s;
  return FindClientTableShape(file, path).status;
}

Status BadTarget(NativePathView path, std::string_view detail) {
  std::string message = Utf8Text("目标文件 ");
  message += Utf8Text(path);
  message += Utf8Text(" 的结尾不能追加条目：");
  message += detail;
  message += Utf8Text("。");
  message += NotWrittenText(NotWritten::kBothFiles);
  return Status::Fail(ToolError::kBadTargetFile, std::move(message));
}

}  // namespace itemsmith
