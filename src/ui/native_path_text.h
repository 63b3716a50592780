#pragma once

// Paths between Qt's strings and core's NativePath: converted once, at the window's edge.
// POSIX: the file system's bytes, as QFile names files. Windows: NativePath holds UTF-8,
// where QFile's encoding would be the ANSI code page, which loses every other character.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/text_types.h"

namespace itemsmith {

inline NativePath ToNativePath(const QString& path) {
#ifdef _WIN32
  return path.toUtf8().toStdString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

inline QString FromNativePath(const NativePath& path) {
#ifdef _WIN32
  return QString::fromStdString(path);
#else
  return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

}  // namespace itemsmith
