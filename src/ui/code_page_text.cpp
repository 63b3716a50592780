/*
 * Converts code-page bytes to and from QString via code points; multi-line text maps Qt's LF to
 * the tool's CR LF and back.
 */
#include "ui/code_page_text.h"

#include "platform/code_page.h"

namespace itemsmith {

QString FromCodePage(std::string_view text) {
  return QString::fromStdU32String(CodePageToCodePoints(text));
}

CodePageText ToCodePage(const QString& text) { return CodePointsToCodePage(text.toStdU32String()); }

QString CodePageLineBreaksToQt(QString text) {
  // CR LF goes first: replacing lone CR first would turn each CR LF into two breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString FromCodePageLines(std::string_view text) {
  return CodePageLineBreaksToQt(FromCodePage(text));
}

CodePageText ToCodePageLines(const QString& text) {
  QString withCrLf = text;
  withCrLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToCodePage(withCrLf);
}

}  // namespace itemsmith
