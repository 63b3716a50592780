#include "ui/caption_font.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "ui/caption_font.inc"

namespace itemsmith {

QString CaptionFontFamily() {
  static const QString family = [] {
    if (kCaptionFontSize == 0) return QString();
    // The data stay in the program's read-only pages: Qt and FreeType read them in place.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(kCaptionFontData),
                                                    static_cast<qsizetype>(kCaptionFontSize));
    const QStringList families =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(data));
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

void UseCaptionFontAsFallback() {
  const QString captions = CaptionFontFamily();
  if (captions.isEmpty()) return;
  // Qt tries a family's substitutes, for the characters it lacks, before the system's
  // fallbacks. The substitute is set for the family that the application font's name
  // resolves to ("Sans Serif" is a fontconfig alias), and the application font is named
  // by that family: substitutes of an alias would take the alias's place as the first
  // font, and its taller ascent would count in every line of Latin text.
  QFont font = QApplication::font();
  const QString family = QFontInfo(font).family();
  if (!QFont::substitutes(family).contains(captions)) QFont::insertSubstitution(family, captions);
  if (font.families() != QStringList{family}) {
    font.setFamilies({family});
    QApplication::setFont(font);
  }
}

}  // namespace itemsmith
