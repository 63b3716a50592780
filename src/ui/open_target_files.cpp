#include "ui/open_target_files.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "fileutil/file_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {

void OpenTargetFiles(const FormValues& values) {
  for (const std::string& path : {values.clientFilePath, values.serverFilePath}) {
    if (path.empty() || !FileExists(path)) continue;
    const QFileInfo file(QString::fromStdString(CodePageToUtf8(path)));
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
  }
}

}  // namespace itemsmith
