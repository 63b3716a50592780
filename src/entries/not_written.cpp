#include "entries/not_written.h"

namespace itemsmith {

const Utf8Text& NotWrittenText(NotWritten message) {
  // In the order of `NotWritten`.
  static const Utf8Text texts[] = {
      "条目未写入：",
      "\n未写入任何内容",
      "没有写入任何内容，保持原样",
      ": 无法写入批量日志，未写入任何内容：",
      "两个文件都没有写入。",
      "两个文件都没有写入，请修改表单后再插入。",
  };
  return texts[static_cast<size_t>(message)];
}

}  // namespace itemsmith
