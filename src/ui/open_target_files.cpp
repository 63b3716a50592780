/*
 * Opens the client file, then the server file, named in the form, each with the desktop's program
 * for it. Each file that is not opened posts its own notice: for an empty path, a missing file, or
 * an openUrl that fails.
 */
#include "ui/open_target_files.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <string>

#include "fileutil/file_helpers.h"
#include "ui/native_path_text.h"

namespace itemsmith {

void OpenTargetFiles(const FormValues& values, NoticeSink& notices) {
  static const Utf8Text kClient = "未打开客户端文件";
  static const Utf8Text kServer = "未打开服务端文件";
  static const Utf8Text kEmpty = "：路径为空";
  static const Utf8Text kMissing = "：文件不存在";
  static const Utf8Text kNoProgram =
      "：桌面没有能打开它的程序（没有可用的打开方式，例如 xdg-open）";
  const std::pair<const std::string*, const Utf8Text*> files[] = {
      {&values.clientFilePath, &kClient}, {&values.serverFilePath, &kServer}};
  for (const auto& [path, which] : files) {
    if (path->empty()) {
      notices.PostNotice(*which + kEmpty);
    } else if (!FileExists(*path)) {
      notices.PostNotice(*which + " " + *path + kMissing);
    } else {
      // The stored path is turned back into Qt's string and made absolute, so fromLocalFile builds
      // a full file URL.
      const QFileInfo file(FromNativePath(*path));
      if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
        notices.PostNotice(*which + " " + *path + kNoProgram);
      }
    }
  }
}

}  // namespace itemsmith
