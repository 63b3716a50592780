#pragma once

// Paths between Qt's strings and core's NativePath (the file system's bytes): converted
// once, at the window's edge, the way QFile names files on this system.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/text_types.h"

namespace itemsmith {

inline NativePath ToNativePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

inline QString FromNativePath(const NativePath& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace itemsmith
