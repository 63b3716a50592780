#include "ui/open_target_files.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "fileutil/file_helpers.h"

namespace itemsmith {

void OpenTargetFiles(const FormValues& values) {
  for (const std::string& path : {values.clientFilePath, values.serverFilePath}) {
    if (path.empty() || !FileExists(path)) continue;
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
  }
}

}  // namespace itemsmith
