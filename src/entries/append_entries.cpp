#include "entries/append_entries.h"

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "fileutil/append_file.h"
#include "platform/code_page.h"
#include "platform/status.h"

namespace itemsmith {
namespace {

void AppendOne(const CodePageText& path, const CodePageText& bytes, NoticeSink& notices) {
  const Status status = AppendToFile(path, bytes);
  if (status.ok()) return;
  static const CodePageText kEmptyPath = Utf8ToCodePage("（路径为空）");
  notices.PostNotice((path.empty() ? kEmptyPath : path) + ": " + status.message());
}

}  // namespace

BuiltEntries BuildEntries(const FormValues& values) {
  return {values.clientFilePath, BuildClientEntry(values), values.serverFilePath,
          BuildServerEntry(values)};
}

void AppendBuiltEntries(const BuiltEntries& entries, NoticeSink& notices) {
  AppendOne(entries.clientPath, entries.clientEntry, notices);
  AppendOne(entries.serverPath, entries.serverEntry, notices);
}

}  // namespace itemsmith
