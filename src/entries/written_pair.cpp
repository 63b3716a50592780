#include "entries/written_pair.h"

#include <string>

#include "platform/code_page.h"
#include "platform/path_text.h"

namespace itemsmith {

CodePageText WrittenPairText(std::string_view itemId, const LastWrite& write, ReasonPlace reason) {
  static const CodePageText kWritten = Utf8ToCodePage("已写入 道具ID ");
  static const CodePageText kClient = Utf8ToCodePage("：客户端 ");
  static const CodePageText kServer = Utf8ToCodePage("，服务端 ");
  static const CodePageText kServerOnly = Utf8ToCodePage("：服务端 ");
  static const CodePageText kClientNotAbove = Utf8ToCodePage("（客户端文件未写入，原因见上）");
  static const CodePageText kClientNotBelow = Utf8ToCodePage("（客户端文件未写入，原因见下）");
  CodePageText line = kWritten + std::string(itemId);
  if (write.client) line += kClient + PathForMessage(write.client->path);
  if (write.server)
    line += (write.client ? kServer : kServerOnly) + PathForMessage(write.server->path);
  if (!write.client) line += reason == ReasonPlace::kAbove ? kClientNotAbove : kClientNotBelow;
  return line;
}

}  // namespace itemsmith
