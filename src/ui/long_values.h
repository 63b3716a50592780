#pragma once

// Text boxes and values far longer than Qt lays out quickly. Qt shapes a box's whole
// line at once: one line of 1 MB takes about 0.3 s to put in a box and as long again to
// paint, and the window would not answer while a load wrote it. Such a value is kept
// whole with the box, but the box shows it abridged: each line cut to kShownLineLength
// characters and an ellipsis, at most kShownLength characters in all, read-only, with a
// tooltip saying so. Everything that reads the box (saving, inserting, checks) gets the
// whole value. A double-click on the box shows the whole value and makes it editable
// again, at the user's choice of waiting for Qt.

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace itemsmith {

// Qt lays out and paints a line of this length in a few milliseconds.
inline constexpr qsizetype kShownLineLength = 16384;
// A multi-line box of this many characters in short lines is filled in a few too.
inline constexpr qsizetype kShownLength = 262144;

// Puts `text` in the box: as it is, or abridged when it is too long to show quickly.
void ShowText(QLineEdit& box, const QString& text);
// The same for a multi-line box; `text` has Qt's line breaks.
void ShowText(QPlainTextEdit& box, const QString& text);

// The box's value, whole even while the box shows it abridged.
QString WholeText(const QLineEdit& box);
QString WholeText(const QPlainTextEdit& box);

// Whether the box shows its value abridged.
bool ShowsAbridged(const QLineEdit& box);
bool ShowsAbridged(const QPlainTextEdit& box);

}  // namespace itemsmith
