#include "entries/not_written.h"

#include <vector>

#include "platform/code_page.h"

namespace itemsmith {

const CodePageText& NotWrittenText(NotWritten message) {
  // In the order of `NotWritten`.
  static const std::vector<CodePageText> texts = Utf8ToCodePage({
      "条目未写入：",
      "\n未写入任何内容",
      "没有写入任何内容，保持原样",
      ": 无法写入批量日志，未写入任何内容：",
      "两个文件都没有写入。",
      "两个文件都没有写入，请修改表单后再插入。",
  });
  return texts[static_cast<size_t>(message)];
}

}  // namespace itemsmith
