/*
 * Builds the line naming which files one write produced: the item ID converted from the code page,
 * each written path, and a note when the client file got nothing.
 */
#include "entries/written_pair.h"

#include <string>

#include "platform/code_page.h"

namespace itemsmith {

Utf8Text WrittenPairText(std::string_view itemId, const LastWrite& write, ReasonPlace reason) {
  static const Utf8Text kWritten = "已写入 道具ID ";
  static const Utf8Text kClient = "：客户端 ";
  static const Utf8Text kServer = "，服务端 ";
  static const Utf8Text kServerOnly = "：服务端 ";
  static const Utf8Text kClientNotAbove = "（客户端文件未写入，原因见上）";
  static const Utf8Text kClientNotBelow = "（客户端文件未写入，原因见下）";
  Utf8Text line = kWritten + CodePageToUtf8(itemId);
  if (write.client) line += kClient + write.client->path;
  // A comma joins the server path after a client path; with no client path, the server path
  // follows the ID with a colon.
  if (write.server) line += (write.client ? kServer : kServerOnly) + write.server->path;
  if (!write.client) line += reason == ReasonPlace::kAbove ? kClientNotAbove : kClientNotBelow;
  return line;
}

}  // namespace itemsmith
